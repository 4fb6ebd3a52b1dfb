// SPDX-License-Identifier: MIT
// What Windows (here: Wine) itself reports, for the end-to-end test to compare the window with:
//   memory  PhysTotal PhysFree PageTotal PageFree    (whole megabytes, as the window shows them)
//   drive   ROOT TYPE FREE_MB CAPACITY_MB            (one line per drive letter)
// Win32 and the C library only, so it builds in a moment.
#include <windows.h>

#include <cstdio>

int main() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof(status);
  if (!GlobalMemoryStatusEx(&status)) return 1;
  std::printf("memory %llu %llu %llu %llu\n", status.ullTotalPhys >> 20, status.ullAvailPhys >> 20,
              status.ullTotalPageFile >> 20, status.ullAvailPageFile >> 20);
  const DWORD letters = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(letters >> i & 1)) continue;
    wchar_t root[] = {wchar_t(L'A' + i), L':', L'\\', 0};
    ULARGE_INTEGER available{}, total{};
    const bool known = GetDiskFreeSpaceExW(root, &available, &total, nullptr);
    std::printf("drive %c:\\ %u %lld %lld\n", 'A' + i, GetDriveTypeW(root),
                known ? (long long)(available.QuadPart >> 20) : -1LL,
                known ? (long long)(total.QuadPart >> 20) : -1LL);
  }
  return 0;
}
