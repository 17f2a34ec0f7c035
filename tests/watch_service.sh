#!/usr/bin/env bash
# The systemd unit of the watch as an installation writes it: it names the
# program where the installation put it, and its command, run as systemd
# would run it, ends with the statuses the unit acts on: 2 (a start that
# cannot succeed) stops the restarts, and a watch ended by SIGTERM is a
# success.
#   tests/watch_service.sh CMAKE BUILD
set -euo pipefail
cmake=$1 build=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
prefix=$home/prefix
"$cmake" --install "$build" --prefix "$prefix" --component cli >/dev/null
unit=$prefix/share/doc/quillmark-cli/examples/quillmark-watch.service
fail() { echo "watch service: $*" >&2; exit 1; }
value() { sed -n "s/^$1=//p" "$unit"; }

command=$(value ExecStart)
[[ $command == "$prefix/bin/quillmark "* ]] || fail "ExecStart does not name the installed program: $command"
[[ $command == *" --exit-code"* ]] || fail "without --exit-code every end of the watch is a success"
success=" 0 $(value SuccessExitStatus) " prevented=" $(value RestartPreventExitStatus) "
[[ $(value Restart) == on-failure ]] || fail "the unit does not restart a failed watch"

# The command as systemd runs it: %h the home, %S the state folder.
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/runtime
mkdir -p "$XDG_RUNTIME_DIR" "$home/state/quillmark"
read -r -a run <<< "$(sed "s#%h#$home#g; s#%S#$home/state#g" <<< "$command")"
status=0
"${run[@]}" >/dev/null 2>&1 || status=$?
[[ $prevented == *" $status "* ]] || fail "a watch of a folder that is missing ended with $status, which systemd restarts"

mkdir -p "$home/Pictures/Inbox" "$home/.config/quillmark"
printf '[CLI]\n--JPG-QUALITY = 80\n' > "$home/.config/quillmark/watch.ini"
"${run[@]}" >/dev/null 2>&1 &
watch=$!
for _ in $(seq 100); do [[ -d $home/Pictures/Converted ]] && break; sleep 0.05; done
kill -TERM "$watch"
status=0
wait "$watch" || status=$?
[[ $success == *" $status "* ]] || fail "a watch stopped by systemd ended with $status, a failure to systemd"
echo "watch service: the installed unit's command ends as the unit expects"
