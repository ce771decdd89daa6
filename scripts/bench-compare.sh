#!/usr/bin/env bash
# Compares two builds' benches in one run: the two bench programs take turns on the same large
# database (ROUNDS times each, default 3), and the median of each action's times is printed for
# both, with after/before. Extra arguments go to both benches (e.g. --sqlite-only).
#   scripts/bench-compare.sh BEFORE/bench/talvorn_bench AFTER/bench/talvorn_bench [--sqlite-only]
set -euo pipefail
before=$(realpath "$1")
after=$(realpath "$2")
shift 2
rounds=${ROUNDS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One database for both, built once by the first run, in the caller's folder.
for round in $(seq "$rounds"); do
    for side in before after; do
        program=$before
        [ "$side" = after ] && program=$after
        "$program" "$@" 2>/dev/null | awk -v side="$side" '
            /^action / { table = 1; next }
            table && NF >= 2 && $2 ~ /^[0-9.]+$/ {
                print side, $1, "sqlite", $2
                if (NF >= 5 && $5 ~ /^[0-9.]+$/) print side, $1, "server", $5
            }
            /^copy_while_writing/ { table = 0 }' >>"$work/times"
    done
done
printf "%-28s %-7s %10s %10s %12s\n" action engine before_ms after_ms after/before
awk '
    { key = $2 " " $3; times[$1, key] = times[$1, key] " " $4; keys[key] = 1 }
    function median(list,   n, v, i, j, t) {
        n = split(list, v, " ")
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    END {
        for (key in keys) {
            split(key, k, " ")
            # An action one of the two builds does not time (a new one, or its server column
            # missing) is shown without figures rather than as zero.
            if (times["before", key] == "" || times["after", key] == "") {
                printf "%-28s %-7s %10s %10s %12s\n", k[1], k[2], "-", "-", "-"
                continue
            }
            was = median(times["before", key]); now = median(times["after", key])
            printf "%-28s %-7s %10.2f %10.2f %12s\n", k[1], k[2], was, now, (was > 0 ? sprintf("%.2f", now / was) : "-")
        }
    }' "$work/times" | sort -k2,2 -k1,1
