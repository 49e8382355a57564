#!/usr/bin/env bash
# Prints how many compile jobs this machine can take now: one per core this process may run on,
# and no more than the memory available allows (one of our compiles takes up to ~800 MB, a
# sanitizer compile more, so each job is given BRICKTOWN_JOB_MEMORY_MB, default 1200). At least 1.
# BRICKTOWN_JOBS=N, else CMAKE_BUILD_PARALLEL_LEVEL=N, says the number instead.
#   scripts/build-jobs.sh            ./test, ./play and scripts/build-web.sh call it
set -euo pipefail

for given in "${BRICKTOWN_JOBS:-}" "${CMAKE_BUILD_PARALLEL_LEVEL:-}"; do
  if [ -n "$given" ]; then
    if ! [[ "$given" =~ ^[1-9][0-9]*$ ]]; then
      echo "build-jobs: the number of jobs must be a whole number from 1, not \"$given\"" >&2
      exit 2
    fi
    echo "$given"
    exit 0
  fi
done

cores=$(nproc 2> /dev/null || echo 1)

# Memory: what the kernel says is available, and, inside a container with a memory limit, what
# is left below that limit (cgroup v2, else v1).
available_kb=$(awk '/^MemAvailable:/ {print $2; exit}' /proc/meminfo 2> /dev/null || true)
available_kb=${available_kb:-0}
limit_left() {  # limit_left LIMIT_FILE USAGE_FILE: kB left below the limit, nothing if unlimited
  local limit used
  limit=$(cat "$1" 2> /dev/null || true)
  used=$(cat "$2" 2> /dev/null || echo 0)
  # "max", or v1's "no limit" (a number near 2^63), is no limit.
  if [[ "$limit" =~ ^[0-9]{1,15}$ ]]; then echo $(((limit - used) / 1024)); fi
}
v2=$(sed -n 's/^0::\(.*\)$/\1/p' /proc/self/cgroup 2> /dev/null | head -n 1 || true)
v1=$(sed -n 's/^[0-9]*:memory:\(.*\)$/\1/p' /proc/self/cgroup 2> /dev/null | head -n 1 || true)
for left_kb in "$(limit_left "/sys/fs/cgroup$v2/memory.max" "/sys/fs/cgroup$v2/memory.current")" \
               "$(limit_left "/sys/fs/cgroup/memory$v1/memory.limit_in_bytes" "/sys/fs/cgroup/memory$v1/memory.usage_in_bytes")"; do
  if [ -n "$left_kb" ] && [ "$left_kb" -lt "$available_kb" ]; then available_kb=$left_kb; fi
done

per_job_mb=${BRICKTOWN_JOB_MEMORY_MB:-1200}
jobs=$cores
if [ "$available_kb" -gt 0 ]; then
  by_memory=$((available_kb / 1024 / per_job_mb))
  if [ "$by_memory" -lt "$jobs" ]; then jobs=$by_memory; fi
fi
if [ "$jobs" -lt 1 ]; then jobs=1; fi
echo "$jobs"
