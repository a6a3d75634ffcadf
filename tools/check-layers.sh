#!/usr/bin/env bash
# Fails, naming each place, when a file of the show's folders includes a header
# that is neither the C++ standard library's nor one of platform/'s facility
# headers (platform/NAME.h): the machine is reached through platform/ alone.
# Of the standard library, the headers that reach files or signals past their
# facilities (platform/files.h, platform/process.h) are refused too, and so are
# the facility headers marked "// Back-ends only" on their second line.
# Usage: check-layers.sh [ROOT] (default: this tree)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
show_folders=(apps shell show talk authoring venue playback soundtrack overlay finale feedback console rehearsals)
standard=" algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat
  charconv chrono cinttypes climits clocale cmath compare complex concepts condition_variable
  coroutine csetjmp cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
  deque exception execution format forward_list functional future initializer_list iomanip ios
  iosfwd iostream istream iterator latch limits list locale map memory memory_resource mutex new
  numbers numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set
  shared_mutex source_location span sstream stack stdexcept stop_token streambuf string
  string_view syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map
  unordered_set utility valarray variant vector version "
refused=" fstream filesystem csignal "
standard=" $(tr -s ' \n' '  ' <<<"$standard") "
backend_only=" "
for header in "$root"/platform/*.h; do
  [[ $(sed -n 2p "$header") == "// Back-ends only"* ]] && backend_only+="platform/${header##*/} "
done
status=0
for folder in "${show_folders[@]}"; do
  [ -d "$root/$folder" ] || continue
  while IFS= read -r hit; do
    place=${hit%%:#include*}
    header=$(sed -E 's/^[^#]*#include[[:space:]]*//; s/[[:space:]]*(\/\/.*)?$//' <<<"$hit")
    name=${header:1:${#header}-2}
    case $header in
    \<*\>)
      [[ $standard == *" $name "* && $refused != *" $name "* ]] && continue
      echo "show folder $folder includes a library header past platform/: ${place#"$root"/}: $header" >&2
      ;;
    \"*\")
      first=${name%%/*}
      [[ $first == platform && $name =~ ^platform/[a-z0-9_]+\.h$ && $backend_only != *" $name "* ]] && continue
      [[ $first != platform && " ${show_folders[*]} " == *" $first "* ]] && continue
      echo "show folder $folder includes a header that is no show folder's or platform facility's: ${place#"$root"/}: $header" >&2
      ;;
    *) echo "show folder $folder: unreadable include: ${place#"$root"/}" >&2 ;;
    esac
    status=1
  done < <(grep -rHn --include='*.cpp' --include='*.h' -E '^[[:space:]]*#[[:space:]]*include' "$root/$folder" || true)
done
exit $status
