#!/usr/bin/env bash
# One guest per transport: makes the disc images, boots the guest with scripts/vm-run and runs
# the guest program in it, as root and then as a user without the drive's group.
#   vm-test.sh TRANSPORT GUEST-PROGRAM LUMARCH-CHECK VM-RUN WORK-FOLDER
# Exit status: 0 passed, 77 QEMU cannot run here, else failed.
set -euo pipefail
transport=$1 program=$2 check=$3 vmrun=$4 work=$5

rm -rf "$work"
mkdir -p "$work/content"
cd "$work"

# Several sessions, each file with its MD5 recorded, as a grown image file; xorriso keeps the
# newest superblock at block 16 and the session history in front of it.
session() { # IMAGE NAME BYTES
  mkdir -p "content/$2"
  head -c "$3" /dev/urandom >"content/$2/photo-$2.jpg"
  printf 'session %s\n' "$2" >"content/$2/note.txt"
  xorriso -abort_on FAILURE -md5 on -dev "$1" -map "content/$2" "/$2" -commit >"$1.log" 2>&1 ||
    { cat "$1.log" >&2; exit 1; }
}
session cd.iso 2024-01 150000
session cd.iso 2024-02 260000
session cd.iso 2024-03 70000
session other.iso 2025-07 90000
session other.iso 2025-08 40000
# QEMU reports a DVD-ROM for images above the size of a CD: the DVD is the CD's sessions and
# a sparse tail.
cp cd.iso dvd.iso
truncate -s 800M dvd.iso

disc="" insert="" medium=0x08 udev=()
case "$transport" in
  ide) disc=$work/cd.iso ;;
  ahci) disc=$work/dvd.iso medium=0x10 udev=(--udev) ;;
  scsi) insert=$work/cd.iso udev=(--udev) ;;
esac

mkdir -p job
cat >job/job.sh <<JOB
# Without udev the nodes are root's alone; the drive's group, as a distribution sets it.
chgrp cdrom /dev/sr0 /dev/sg0 && chmod 660 /dev/sr0 /dev/sg0
export LUMARCH_VM_DISC='$disc' LUMARCH_VM_INSERT='$insert' LUMARCH_VM_OTHER='$work/other.iso'
export LUMARCH_VM_MEDIUM=$medium LUMARCH_VM_CHECK='$check' LUMARCH_VM_UDEV=${#udev[@]}
export QT_QPA_PLATFORM=offscreen
# A sanitizer build's options and suppressions (./test sets them) hold in the guest too.
export ASAN_OPTIONS='${ASAN_OPTIONS:-}' LSAN_OPTIONS='${LSAN_OPTIONS:-}'
export TSAN_OPTIONS='${TSAN_OPTIONS:-}' UBSAN_OPTIONS='${UBSAN_OPTIONS:-}'
'$program' --gtest_filter='DriveInGuest.*' --gtest_brief=0
root=\$?
echo "== as a user without the group cdrom"
setpriv --reuid=65534 --regid=65534 --clear-groups --reset-env -- \
  env LUMARCH_VM_CHECK='$check' QT_QPA_PLATFORM=offscreen TMPDIR=/tmp \
  ASAN_OPTIONS='${ASAN_OPTIONS:-}' LSAN_OPTIONS='${LSAN_OPTIONS:-}' \
  TSAN_OPTIONS='${TSAN_OPTIONS:-}' UBSAN_OPTIONS='${UBSAN_OPTIONS:-}' \
  '$program' --gtest_filter='DriveAsUser.*'
user=\$?
[ \$root -eq 0 ] && [ \$user -eq 0 ]
JOB

args=(--transport "$transport" --cache "$work/../guest" --timeout 300 "${udev[@]}")
[[ -z "$disc" ]] || args+=(--disc "$disc")
status=0
"$vmrun" "${args[@]}" "$work/job" || status=$?
cat job/job.log 2>/dev/null || true
if [[ $status -ne 0 && $status -ne 77 ]]; then
  echo "---- guest console (end)"
  tail -n 30 job/console.log 2>/dev/null || true
  cat job/udev.log 2>/dev/null || true
fi
exit "$status"
