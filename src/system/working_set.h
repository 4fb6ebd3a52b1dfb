// SPDX-License-Identifier: MIT
// Giving back the resident pages that only start-up needed.
#pragma once

// Frees unused heap back to the system and unmaps the program code pages of the executable and
// its libraries from this process; code that runs again is mapped back in from the page cache
// on first use, so the process keeps what its steady work touches. Never changes data.
void ReleaseStartupPages();
