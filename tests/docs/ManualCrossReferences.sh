#!/bin/sh
# Every program of the package is named where a reader looks for it: the
# SEE ALSO section of each manual page names the other programs, as NAME(1),
# and the Debian package's description names every program.
#   ManualCrossReferences.sh GROFF CPACK_CONFIG PROGRAM=PAGE...
groff=$1
cpack_config=$2
shift 2
programs=""
for entry in "$@"; do programs="$programs ${entry%%=*}"; done
status=0

for entry in "$@"; do
  program=${entry%%=*}
  page=${entry#*=}
  see_also=$("$groff" -man -Tascii -P-cbou "$page" 2>&1 | sed -n '/^SEE ALSO/,/^[A-Z]/p')
  for other in $programs; do
    [ "$other" = "$program" ] && continue
    if ! printf '%s\n' "$see_also" | grep -q "$other(1)"; then
      echo "$page: SEE ALSO does not name $other(1)"
      status=1
    fi
  done
done

description=$(sed -n '/^set(CPACK_DEBIAN_PACKAGE_DESCRIPTION /,/")$/p' "$cpack_config")
[ -n "$description" ] || { echo "$cpack_config: no CPACK_DEBIAN_PACKAGE_DESCRIPTION"; exit 1; }
for program in $programs; do
  if ! printf '%s\n' "$description" | grep -qw -- "$program"; then
    echo "the package description does not name $program"
    status=1
  fi
done
exit $status
