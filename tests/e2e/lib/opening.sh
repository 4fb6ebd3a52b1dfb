# SPDX-License-Identifier: MIT
# The opening every end-to-end script shares: strict mode, the two arguments (the program's
# binary and a folder for what the test leaves behind, emptied first), `here` (the scripts'
# folder) and the X11 helpers. Sourced first thing: . "$(dirname "$0")/lib/opening.sh" "$@"
set -uo pipefail
binary=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh"
