#!/usr/bin/env bash
# Proves the container example on a real engine: makes a Debian 12 base
# with mmdebstrap (no registry is needed), builds the image of
# examples/Containerfile from the quillmark-cli package, runs it as built on
# a generated tree (its outputs equal a run of the program outside), runs it
# under --cpus=1 --memory=512m (one worker; big pictures converted whole or
# refused with a reason, never killed for memory), and plays the pod
# template of examples/kubernetes-job.yaml with `podman kube play` for two
# indexes under its restricted securityContext (their outputs equal one
# run), then stops a pod half way with `podman stop` (SIGTERM to the
# template's shell, which passes it on): the report is whole, the status
# is the stopped one, and the pod played again resumes to one run's
# outputs. It checks first that the manifest's completions and SHARDS
# agree. Everything (images, storage, settings) lives in a temporary folder
# of its own and goes at the end. Run as root, after the package is built:
#   examples/test-container.sh build
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
examples=$(cd "$(dirname "$0")" && pwd)
program=$build/bin/quillmark
package=$(ls "$build"/quillmark-cli_*_amd64.deb)

missing=()
# Pods need catatonit, the pause binary, which podman only recommends.
for name in mmdebstrap podman buildah runc catatonit python3-yaml; do
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" || missing+=("$name")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The shard count stands twice in the manifest: no pod could tell a Job
# whose completions are fewer than its shards.
python3 - "$examples/kubernetes-job.yaml" <<'PY'
import sys, yaml
job = yaml.safe_load(open(sys.argv[1]))
env = job["spec"]["template"]["spec"]["containers"][0]["env"]
shards = int(next(variable["value"] for variable in env if variable["name"] == "SHARDS"))
if job["spec"]["completions"] != shards:
    sys.exit(f"test-container: the manifest's completions ({job['spec']['completions']}) and SHARDS ({shards}) differ")
PY

work=$(mktemp -d /tmp/quillmark-container.XXXXXX)
export CONTAINERS_STORAGE_CONF=$work/storage.conf CONTAINERS_CONF=$work/containers.conf
finish() {
  podman kube down "$work/pods.yaml" >/dev/null 2>&1 || true
  podman kube down "$work/stop.yaml" >/dev/null 2>&1 || true
  podman rm -a -f >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "test-container: $*" >&2
  exit 1
}

# Storage and engine settings of this test alone. Builds run with chroot
# isolation; runs use runc, and set limits no higher than a sandbox may
# give (raising the process limit is refused in some).
cat > "$work/storage.conf" <<EOF
[storage]
driver = "vfs"
graphroot = "$work/storage"
runroot = "$work/run"
EOF
cat > "$work/containers.conf" <<EOF
[containers]
default_ulimits = ["nofile=$(ulimit -Hn):$(ulimit -Hn)", "nproc=4096:4096"]
[engine]
runtime = "runc"
cgroup_manager = "cgroupfs"
events_logger = "file"
EOF

echo "test-container: making the Debian 12 base"
mmdebstrap --quiet --variant=minbase --format=tar bookworm "$work/base.tar" http://deb.debian.org/debian
podman import -q "$work/base.tar" docker.io/library/debian:12-slim >/dev/null
mkdir "$work/context"
cp "$examples/Containerfile" "$package" "$work/context/"
podman build -q --isolation=chroot -t quillmark:2.9 -f "$work/context/Containerfile" "$work/context" >/dev/null
echo "test-container: image $(podman images --format '{{.Size}}' quillmark:2.9)"

# A tree of pictures: small ones in sub-folders, and a few big ones.
data=$work/data
mkdir -p "$data/in"
python3 - "$data/in" <<'PY'
import os, struct, sys
def bmp(path, width, height, seed):
    stride = (width * 3 + 3) & ~3
    row = bytes((x * 7 + seed * 13) & 255 for x in range(stride))
    with open(path, "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", 54 + stride * height, 0, 0, 54))
        out.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, stride * height, 2835, 2835, 0, 0))
        for y in range(height):
            shift = (y * 5) % stride
            out.write(row[shift:] + row[:shift])
for i in range(120):
    folder = os.path.join(sys.argv[1], f"f{i % 4}")
    os.makedirs(folder, exist_ok=True)
    bmp(os.path.join(folder, f"p{i}.bmp"), 64 + i, 48 + i % 17, i)
big = os.path.join(sys.argv[1], "big")
os.makedirs(big)
for i in range(3):
    bmp(os.path.join(big, f"b{i}.bmp"), 4000, 3000, i)
bmp(os.path.join(big, "huge.bmp"), 9000, 7000, 9)
PY
chmod -R a+rwX "$data"
options=(-q --fr-solid-left=6 --fr-solid-top=4 --width=50 --width-unit=percent --height=50 --height-unit=percent)
fresh() {  # FOLDER
  rm -rf "$1"
  mkdir -p "$1"
  chmod a+rwx "$1"
}
outside() {  # OUTPUT [OPTIONS]
  fresh "$1"
  local output=$1
  shift
  XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config "$program" -i "$data/in" -o "$output" "$@"
}
mkdir -p "$work/runtime" && chmod 0700 "$work/runtime"

# As built: the outputs of one run outside.
outside "$work/whole" "${options[@]}"
fresh "$data/out"
podman run --rm -v "$data:/data" quillmark:2.9 -i /data/in -o /data/out "${options[@]}" ||
  fail "the image as built failed"
diff -r "$work/whole" "$data/out" >/dev/null || fail "the image's outputs differ from a run outside"
echo "test-container: the image as built made the outputs of a run outside"

# One CPU and 512 MiB: one worker, and a whole-path chain (a rotation by
# 45 degrees, which shears the whole picture) over big pictures converts
# what fits the memory and refuses the rest.
fresh "$data/limited"
status=0
podman run --rm --cpus=1 --memory=512m -v "$data:/data" --entrypoint /bin/sh quillmark:2.9 -c '
  quillmark -q -i /data/in -o /data/limited --rotation=45 --exit-code --report=/data/limited.jsonl &
  pid=$! most=0
  while [ -d /proc/$pid/task ]; do
    n=$(ls /proc/$pid/task 2>/dev/null | wc -l)
    [ "$n" -gt "$most" ] && most=$n
  done
  wait $pid; status=$?
  echo "$most" > /data/threads
  exit $status' || status=$?
[[ $status -eq 1 ]] || fail "under 1 CPU and 512 MiB the run ended with $status, not 1 (one picture refused)"
grep -q '"input":"/data/in/big/huge.bmp".*"status":"failed","reason":"converting the picture takes' "$data/limited.jsonl" ||
  fail "the picture too big for 512 MiB was not refused with its reason"
[[ $(grep -c '"status":"converted"' "$data/limited.jsonl") -eq 123 ]] || fail "not every other picture converted"
# One worker: the main thread, the job's, the commits' and a writer; a
# worker a core would make 15 or more.
[[ $(cat "$data/threads") -le 6 ]] || fail "$(cat "$data/threads") threads under a quota of one CPU"
echo "test-container: under 1 CPU and 512 MiB one worker converted 123 pictures and refused the huge one"

# The Job's pod template as SHARDS pods under its restricted
# securityContext, the claim and the profile folders of this test.
pods() {  # SHARDS DATA PROFILE > YAML
  python3 - "$examples/kubernetes-job.yaml" "$@" <<'PY'
import copy, sys, yaml
job = yaml.safe_load(open(sys.argv[1]))
shards, data, profile = int(sys.argv[2]), sys.argv[3], sys.argv[4]
template = job["spec"]["template"]
pods = []
for index in range(shards):
    spec = copy.deepcopy(template["spec"])
    container = spec["containers"][0]
    container["image"] = "localhost/quillmark:2.9"
    for variable in container["env"]:
        if variable["name"] == "SHARDS":
            variable["value"] = str(shards)
    container["env"].append({"name": "JOB_COMPLETION_INDEX", "value": str(index)})
    for volume in spec["volumes"]:
        if volume["name"] == "pictures":
            volume.pop("persistentVolumeClaim")
            volume["hostPath"] = {"path": data, "type": "Directory"}
        if volume["name"] == "profile":
            volume.pop("configMap")
            volume["hostPath"] = {"path": profile, "type": "Directory"}
    pods.append({"apiVersion": "v1", "kind": "Pod", "metadata": {"name": f"quillmark-{index}"}, "spec": spec})
yaml.safe_dump_all(pods, sys.stdout)
PY
}

fresh "$data/out"
mkdir -p "$work/profile"
pods 2 "$data" "$work/profile" > "$work/pods.yaml"
podman kube play -q "$work/pods.yaml" >/dev/null
for index in 0 1; do
  status=$(podman wait "quillmark-$index-quillmark")
  [[ $status -eq 0 ]] || fail "pod $index ended with $status: $(podman logs "quillmark-$index-quillmark" 2>&1 | tail -3)"
done
outside "$work/whole" -q
cp -r "$data/reports" "$work/reports"
diff -r "$work/whole" "$data/out" >/dev/null || fail "the two pods' outputs differ from one run"
[[ $(cat "$work"/reports/shard-*.jsonl | grep -c '"input"') -eq 124 ]] || fail "the reports do not name every file"
echo "test-container: two pods of the Job's template made the outputs of one run"
podman kube down "$work/pods.yaml" >/dev/null 2>&1

# A pod stopped half way, as a deletion, an eviction or a drain stops it:
# SIGTERM to the template's shell reaches quillmark, which finishes the
# pictures in progress, writes its report and ends with the stopped status
# (never counted as done); the pod played again resumes to one run's
# outputs. Pictures enlarged six times, so that the run lasts a while.
slow=$work/slow
mkdir -p "$slow/in" "$work/slow-profile"
python3 - "$slow/in" <<'PY'
import os, struct, sys
for i in range(200):
    width, height = 400, 300
    stride = width * 3
    row = bytes((x * 7 + i * 13) & 255 for x in range(stride))
    with open(os.path.join(sys.argv[1], f"s{i}.bmp"), "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", 54 + stride * height, 0, 0, 54))
        out.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, stride * height, 2835, 2835, 0, 0))
        for y in range(height):
            shift = (y * 5) % stride
            out.write(row[shift:] + row[:shift])
PY
printf '[CLI]\n--WIDTH = 600\n--WIDTH-UNIT = percent\n--HEIGHT = 600\n--HEIGHT-UNIT = percent\n--GREYSCALE =\n--JPG-QUALITY = 50\n' \
  > "$work/slow-profile/job.ini"
chmod -R a+rwX "$slow" "$work/slow-profile"
pods 1 "$slow" "$work/slow-profile" > "$work/stop.yaml"
podman kube play -q "$work/stop.yaml" >/dev/null
for _ in $(seq 1200); do
  [[ -n $(ls "$slow/out" 2>/dev/null) ]] && break
  sleep 0.05
done
podman stop -t 60 quillmark-0-quillmark >/dev/null
status=$(podman wait quillmark-0-quillmark)
written=$(ls "$slow/out" | wc -l)
if [[ $status -eq 0 ]]; then
  echo "test-container: note: the pod had ended before it could be stopped"
else
  [[ $status -eq 3 ]] || fail "the stopped pod ended with $status, not 3 (stopped): $(podman logs quillmark-0-quillmark 2>&1 | tail -3)"
  [[ $written -lt 200 ]] || fail "the stop came after the end"
  report=$slow/reports/shard-0.jsonl
  [[ -f $report ]] || fail "the stopped pod left no report"
  [[ $(grep -c '"status":"converted"' "$report") -eq $written ]] || fail "the report does not name every output"
  python3 -c 'import json, sys; [json.loads(line) for line in open(sys.argv[1])]' "$report" ||
    fail "the report of the stopped pod is not whole"
  [[ -z $(find "$slow" -name '.quillmark-*') ]] || fail "the stopped pod left temporary files"
  echo "test-container: a pod stopped after $written of 200 pictures wrote its report and ended with status 3"
fi
podman kube down "$work/stop.yaml" >/dev/null
podman kube play -q "$work/stop.yaml" >/dev/null
status=$(podman wait quillmark-0-quillmark)
[[ $status -eq 0 ]] || fail "the resumed pod ended with $status"
XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config "$program" -q -i "$slow/in" -o "$work/slow-whole" \
  --profile="$work/slow-profile/job.ini"
diff -r "$work/slow-whole" "$slow/out" >/dev/null || fail "the resumed pod's outputs differ from one run"
echo "test-container: the pod played again resumed to the outputs of one run"
