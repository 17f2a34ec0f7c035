#!/usr/bin/env bash
# Converts a shared folder of pictures with an array of N tasks, each taking
# one shard; Slurm gives every task its index (0 to N-1) in
# SLURM_ARRAY_TASK_ID. Several tasks may share a node: each shard takes a
# lock of its own. Submit with:  sbatch examples/slurm-array.sh
#SBATCH --job-name=quillmark
#SBATCH --array=0-15
#SBATCH --cpus-per-task=4
#SBATCH --output=quillmark-%A-%a.log
set -euo pipefail
shards=16   # N: keep it equal to the number of tasks of --array
input=/shared/pictures
output=/shared/converted
mkdir -p "$output" /shared/reports
exec quillmark -q -i "$input" -o "$output" --threads="${SLURM_CPUS_PER_TASK:-0}" \
  --shard="${SLURM_ARRAY_TASK_ID}/${shards}" \
  --report="/shared/reports/shard-${SLURM_ARRAY_TASK_ID}.jsonl"
