#!/usr/bin/env bash
# Runs examples/slurm-array.sh on a real, throwaway one-node Slurm: munge,
# the controller and the node daemon start on this machine with their state
# in a temporary folder, on ports of their own, and are stopped at the end.
# Checks that 16 shards leave the outputs of one unsharded run, byte for
# byte, and that the reports name every file once; then kills one task half
# way, requeues it, and checks that the resumed job still leaves one run's
# outputs; last, that an array of fewer tasks than shards fails without
# converting anything. Needs root; installs Debian's Slurm and munge when
# missing.
#   examples/test-slurm.sh [FOLDER_OF_THE_PROGRAM]   (default: build/bin)
set -euo pipefail
cd "$(dirname "$0")/.."
program_folder=$(realpath "${1:-build/bin}")
array_script=$PWD/examples/slurm-array.sh
[[ $(id -u) -eq 0 ]] || { echo "test-slurm: needs root" >&2; exit 1; }

# python3 finds free ports; procps has pgrep.
packages=(slurmctld slurmd slurm-client munge python3 procps)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  export DEBIAN_FRONTEND=noninteractive
  # The packages would start the machine's own daemons; this test starts its own.
  policy=/usr/sbin/policy-rc.d
  added_policy=no
  if [[ ! -e $policy ]]; then
    printf '#!/bin/sh\nexit 101\n' > "$policy" && chmod +x "$policy" && added_policy=yes
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  [[ $added_policy == yes ]] && rm -f "$policy"
fi

work=$(mktemp -d /tmp/quillmark-slurm.XXXXXX)
daemons=()
cleanup() {
  # Jobs still running end before the daemons that watch them.
  scancel --quiet --full --user="$(id -un)" 2>/dev/null && sleep 1
  for pid in "${daemons[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "test-slurm: $*" >&2
  for log in "$work"/*.log; do echo "== $log" >&2; tail -20 "$log" >&2; done
  exit 1
}

# munge, with a key of its own.
mkdir -p "$work/state" "$work/spool" "$work/runtime" "$work/config"
head -c 1024 /dev/urandom > "$work/munge.key"
chmod 0400 "$work/munge.key"
munged --force --foreground --key-file="$work/munge.key" --socket="$work/munge.socket" \
  --pid-file="$work/munged.pid" --log-file="$work/munged.log" --seed-file="$work/munged.seed" >/dev/null 2>&1 &
daemons+=($!)

# Two ports no other program listens on, so that a cluster of the machine's
# own, or another run of this test, is left alone.
read -r controller_port node_port < <(python3 -c '
import socket
sockets = [socket.socket() for _ in range(2)]
for s in sockets: s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in sockets))')

export SLURM_CONF=$work/slurm.conf
cat > "$SLURM_CONF" <<EOF
ClusterName=quillmark-test
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
AuthType=auth/munge
AuthInfo=socket=$work/munge.socket
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
MpiDefault=none
ReturnToService=2
SlurmdTimeout=30
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=test Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF
for _ in $(seq 50); do [[ -S $work/munge.socket ]] && break; sleep 0.1; done
slurmctld -D -i >/dev/null 2>&1 &
daemons+=($!)
slurmd -D -N localhost >/dev/null 2>&1 &
daemons+=($!)
for _ in $(seq 100); do
  sinfo -h -o %T 2>/dev/null | grep -qx idle && break
  sleep 0.2
done
sinfo -h -o %T | grep -qx idle || fail "the node did not come up"

# A tree of pictures: 24-bit BMPs of random pixels, in three folders.
le32() {  # NUMBER: four bytes, lowest first
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"
}
bmp() {  # WIDTH HEIGHT FILE
  local width=$1 height=$2 row=$(( ($1 * 3 + 3) / 4 * 4 ))
  local data=$((row * height))
  { printf 'BM'; le32 $((54 + data)); le32 0; le32 54; le32 40; le32 "$width"; le32 "$height"
    printf '\x01\x00\x18\x00'; le32 0; le32 "$data"; le32 2835; le32 2835; le32 0; le32 0
    head -c "$data" /dev/urandom; } > "$3"
}
tree=$work/pictures
for folder in "" "trips/" "trips/sea/"; do
  mkdir -p "$tree/$folder"
  for i in $(seq 1 80); do bmp $((120 + i)) $((90 + i)) "$tree/${folder}p$i.bmp"; done
done
total=$(find "$tree" -name '*.bmp' | wc -l)
# Large outputs, so that a task lasts long enough to be killed half way.
cat > "$work/job.ini" <<EOF
[CLI]
--WIDTH = 1600
--HEIGHT = 1200
--JPG-QUALITY = 100
EOF

export PATH=$program_folder:$PATH XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
export QUILLMARK_INPUT=$tree QUILLMARK_SHARDS=16 QUILLMARK_PROFILE=$work/job.ini
mkdir -p "$work/whole"
quillmark -q -i "$tree" -o "$work/whole" --profile="$work/job.ini" --exit-code || fail "the unsharded run failed"

# Submits the array and waits for every task of it; prints the job id.
run_array() {  # OUTPUT REPORTS [SBATCH OPTIONS]
  QUILLMARK_OUTPUT=$1 QUILLMARK_REPORTS=$2 sbatch --parsable --chdir="$work" --cpus-per-task=1 "${@:3}" "$array_script"
}
wait_for() {  # JOB
  for _ in $(seq 600); do
    [[ -z $(squeue -h -j "$1" 2>/dev/null) ]] && return 0
    sleep 0.5
  done
  fail "job $1 did not end"
}
same_as_whole() {  # OUTPUT
  diff -r "$work/whole" "$1" >/dev/null || fail "$1 differs from the unsharded run"
}
every_file_once() {  # REPORTS
  local inputs
  inputs=$(cat "$1"/shard-*.jsonl | grep -o '"input":"[^"]*"' | sort)
  [[ $(wc -l <<< "$inputs") -eq $total ]] || fail "the reports name $(wc -l <<< "$inputs") files, not $total"
  [[ -z $(uniq -d <<< "$inputs") ]] || fail "the reports name a file twice"
}

job=$(run_array "$work/sharded" "$work/reports")
wait_for "$job"
same_as_whole "$work/sharded"
every_file_once "$work/reports"
echo "test-slurm: 16 shards made the outputs of one run ($total files)"

# Kills task 5 half way, once it has written some of its files but not all.
mine=$(grep -o '"output":"[^"]*"' "$work/reports/shard-5.jsonl" | sed 's/"output":"//; s/"$//; s#/sharded/#/resumed/#')
job=$(run_array "$work/resumed" "$work/reports-resumed")
killed=no
for _ in $(seq 3000); do
  written=0
  while read -r file; do [[ -e $file ]] && written=$((written + 1)); done <<< "$mine"
  if [[ $written -gt 0 ]]; then
    # As the kernel's out-of-memory killer or a lost node would: at once.
    # Only the program of this job's task 5, found by the report only it
    # writes. It counts as killed only when the signal found it still
    # running, before its report: a task that ends meanwhile has it whole.
    for pid in $(pgrep -f -- "quillmark .*--report=$work/reports-resumed/shard-5.jsonl" || true); do
      [[ ! -e $work/reports-resumed/shard-5.jsonl ]] && kill -KILL "$pid" 2>/dev/null && killed=yes
    done
    [[ $killed == yes ]] && echo "test-slurm: killed task 5 after $written of its $(wc -l <<< "$mine") files"
    break
  fi
  sleep 0.01
done
wait_for "$job"
[[ $killed == yes ]] || echo "test-slurm: note: task 5 had ended before it could be killed"
[[ ! -e $work/reports-resumed/shard-5.jsonl ]] || [[ $killed == no ]] || fail "a killed task left a report"
scontrol requeue "${job}_5"
# A requeued job waits a while before it may start again; not here.
scontrol update JobId="${job}_5" StartTime=now
wait_for "$job"
same_as_whole "$work/resumed"
every_file_once "$work/reports-resumed"
grep -q '"status":"skipped"' "$work/reports-resumed/shard-5.jsonl" || [[ $killed == no ]] ||
  fail "the requeued task skipped nothing"
[[ -z $(find "$work/resumed" -name '.quillmark-*') ]] || fail "temporary files were left"
echo "test-slurm: a task killed half way and requeued left the outputs of one run"

# Eight tasks for sixteen shards: every task fails at once, nothing is
# converted, and the job does not complete.
job=$(run_array "$work/short" "$work/reports-short" --array=0-7)
wait_for "$job"
states=$(scontrol -o show job "$job" | grep -o 'JobState=[A-Z]*' | sort | uniq -c)
[[ $states == *"8 JobState=FAILED"* ]] || fail "an array of 8 tasks for 16 shards ended as: $states"
grep -q "do not cover the 16 shards" "$work/quillmark-$job-0.log" || fail "the short array's tasks did not say why"
[[ -z $(ls "$work/short" 2>/dev/null) ]] || fail "the short array converted pictures"
echo "test-slurm: an array of 8 tasks for 16 shards failed without converting anything"
