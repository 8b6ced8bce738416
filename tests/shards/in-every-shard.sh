#!/usr/bin/env bash
# Runs a test program's tests split over shards, as a CI system splits them: every shard
# must pass, and the named test must have run, and passed, in one of them.
# Usage: in-every-shard.sh <test program> <filter> <number of shards> <test that must run>
set -u
program="$1" filter="$2" shards="$3" test="$4"
passed=0

for (( index = 0; index < shards; ++index )); do
    output=$(GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$index" "$program" --gtest_filter="$filter" 2>&1)
    status=$?
    if [ "$status" -ne 0 ]; then
        echo "shard $index of $shards failed:"
        echo "$output"
        exit 1
    fi
    grep -q -F "[       OK ] $test " <<<"$output" && passed=$(( passed + 1 ))
done

if [ "$passed" -ne 1 ]; then
    echo "$test passed in $passed of $shards shards, not in exactly one"
    exit 1
fi
echo "$test passed in its shard; every shard of $shards passed"
