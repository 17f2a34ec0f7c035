#!/usr/bin/env bash
# Converts a shared folder of pictures with an array of N tasks, each taking
# one shard; Slurm gives every task its index (0 to N-1) in
# SLURM_ARRAY_TASK_ID. Several tasks may share a node: each shard of each job
# takes a lock of its own. Submit with:  sbatch examples/slurm-array.sh
#
# The script asks for no CPU count, so that a node of any size can run it:
# give one at submission (sbatch --cpus-per-task=4 ...) and each task
# converts on that many threads; without one it uses the CPUs Slurm gave it.
# A task that was stopped, killed or requeued resumes where it ended
# (--skip-existing); its exit status tells Slurm whether every file was
# converted (0), some failed (1), the job could not start (2) or a signal
# stopped it before its end (3).
#
# Stopping: scancel and the time limit send SIGTERM, and SIGKILL KillWait
# seconds later (30 unless the cluster sets it). The task then finishes the
# pictures in progress and writes its report: a few seconds for ordinary
# pictures, but a huge one with a whole-picture step (an arbitrary-angle
# rotation, the advanced rotation, a palette output) can take a minute or
# more of its own: ask for the signal early enough, for example with
#   sbatch --signal=TERM@120 ...
# so that a task reaching its time limit is told two minutes before.
#
# The folders, the shard count and a profile with the job's settings may be
# set in the environment of sbatch: QUILLMARK_INPUT, QUILLMARK_OUTPUT,
# QUILLMARK_REPORTS, QUILLMARK_SHARDS, QUILLMARK_PROFILE. The array must
# cover every shard, 0 to N-1: a task of an array that does not ends at
# once with status 2, so that no job completes with shards left out.
#SBATCH --job-name=quillmark
#SBATCH --array=0-15
#SBATCH --requeue
#SBATCH --output=quillmark-%A-%a.log
set -euo pipefail
shards=${QUILLMARK_SHARDS:-16}  # N: keep it equal to the number of tasks of --array
if [[ ${SLURM_ARRAY_TASK_COUNT:-} != "$shards" || ${SLURM_ARRAY_TASK_MIN:-} != 0 ||
      ${SLURM_ARRAY_TASK_MAX:-} != $((shards - 1)) ]]; then
  echo "quillmark: the array's tasks ${SLURM_ARRAY_TASK_MIN:-?}-${SLURM_ARRAY_TASK_MAX:-?}" \
       "(${SLURM_ARRAY_TASK_COUNT:-no} tasks) do not cover the $shards shards 0-$((shards - 1)):" \
       "submit with --array=0-$((shards - 1)), or set QUILLMARK_SHARDS" >&2
  exit 2
fi
input=${QUILLMARK_INPUT:-/shared/pictures}
output=${QUILLMARK_OUTPUT:-/shared/converted}
reports=${QUILLMARK_REPORTS:-/shared/reports}
profile=()
[[ -n ${QUILLMARK_PROFILE:-} ]] && profile=(--profile="$QUILLMARK_PROFILE")
mkdir -p "$output" "$reports"
exec quillmark -q -i "$input" -o "$output" "${profile[@]}" --threads="${SLURM_CPUS_PER_TASK:-$(nproc)}" \
  --shard="${SLURM_ARRAY_TASK_ID}/${shards}" --skip-existing --exit-code \
  --report="${reports}/shard-${SLURM_ARRAY_TASK_ID}.jsonl"
