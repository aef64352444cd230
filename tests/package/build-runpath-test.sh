#!/usr/bin/env bash
# Every program and library built in the build tree finds its libraries relative to itself: each
# entry of its run path starts with $ORIGIN, and none is empty (glibc reads an empty entry as the
# current folder, so a library planted where a program is started would be loaded).
#   build-runpath-test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
checked=0
bad=0
while IFS= read -r -d '' file; do
  case "$(file -b "$file")" in
    ELF*executable* | ELF*shared\ object*) ;;
    *) continue ;;
  esac
  checked=$((checked + 1))
  while IFS= read -r path; do
    # An empty run path field, or a leading, trailing or doubled colon, is an empty entry.
    if [ -z "$path" ] || [[ "$path" == :* || "$path" == *: || "$path" == *::* ]]; then
      echo "${file#"$build"/}: empty entry in the run path [$path]" >&2
      bad=$((bad + 1))
      continue
    fi
    IFS=: read -r -a entries <<<"$path"
    for entry in "${entries[@]}"; do
      case "$entry" in
        '$ORIGIN' | '$ORIGIN/'*) ;;
        *)
          echo "${file#"$build"/}: run path entry $entry is not relative to \$ORIGIN" >&2
          bad=$((bad + 1))
          ;;
      esac
    done
  done < <(readelf -d "$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
done < <(find "$build/bin" "$build/lib" -type f -print0)
[ "$checked" -gt 0 ] || { echo "no ELF file found under $build/bin and $build/lib" >&2; exit 1; }
[ "$bad" -eq 0 ] || { echo "$bad run path faults in $checked ELF files" >&2; exit 1; }
echo "$checked ELF files, every run path relative to \$ORIGIN"
