#!/usr/bin/env bash
# Runs a test program's tests split over shards, as a CI system splits them, in several
# layouts: every shard of every layout must pass, and the named test must have run, and
# passed, in exactly one shard of each layout.
#
# Meant for a test that runs its own program again as a child: the child must run its
# test whatever shard the parent is in. Shards take the selected tests in turn, so a
# layout of n shards puts the test at position p (from 0) into shard p % n. In the first
# shard a child that wrongly kept the parent's shard settings would still run its one
# test; at least one layout must put the test into another, so when none of the given
# layouts does, one of p + 1 shards is added.
#
# Usage: in-every-shard.sh <test program> <filter> <shard counts, such as "2 3 4"> <test that must run>
set -u
program="$1" filter="$2" layouts="$3" test="$4"

fail() { echo "FAILED: $*"; exit 1; }

# Run without any shard settings of the caller's.
unsharded() { env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_SHARD_STATUS_FILE "$@"; }

names=$(unsharded "$program" --gtest_filter="$filter" --gtest_list_tests) || fail "the tests could not be listed: $names"
names=$(awk '/^[^ ]/ { suite = $1; next } { print suite $1 }' <<<"$names")
position=$(grep -n -x -F -- "$test" <<<"$names" | cut -d: -f1)
[ -n "$position" ] || fail "$test is not among the tests of $filter: $names"
position=$(( position - 1 ))

outside=0
for shards in $layouts; do
    (( position % shards != 0 )) && outside=1
done

if (( ! outside )); then
    (( position > 0 )) || fail "$test comes first among the tests of $filter, so it runs in the first shard of every layout, where a fault would not show"
    layouts="$layouts $(( position + 1 ))"
fi

for shards in $layouts; do
    passed=""

    for (( index = 0; index < shards; ++index )); do
        output=$(unsharded env GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$index" "$program" --gtest_filter="$filter" 2>&1)
        status=$?
        if [ "$status" -ne 0 ]; then
            echo "shard $index of $shards failed:"
            echo "$output"
            exit 1
        fi
        grep -q -F "[       OK ] $test " <<<"$output" && passed="$passed $index"
    done

    [ "$passed" = " $(( position % shards ))" ] || fail "$test passed in shards [$passed ] of $shards, not in shard $(( position % shards )) alone"
    echo "$test passed in shard $(( position % shards )) of $shards; every shard passed"
done
