#!/usr/bin/env python3
"""The test command's closing summary, from CTest's own results: the JUnit files of its ctest runs.

    test_summary.py [--not-run "WHAT: WHY"]... RESULTS.xml...

Prints for each run (named after its file) its counts, every test that was skipped with the reason it printed
(its last line of output: a test that cannot run here exits 77 after saying why), every test that failed, each
--not-run line, and last "all tests: N passed, M failed, K skipped". A test that did not run for any other reason
(a fixture that failed, a program that is missing) counts as failed. Exit code 1 when any test failed.
"""
import argparse
import os
import sys
import xml.etree.ElementTree as ElementTree

# CTest's message for a test that skipped itself: by its exit code (SKIP_RETURN_CODE=77) or its output
# (SKIP_REGULAR_EXPRESSION_MATCHED, GoogleTest's skip).
SKIPPED_BY_ITSELF = "SKIP_"


def last_line(text):
    lines = [line.strip() for line in (text or "").splitlines() if line.strip()]
    return lines[-1] if lines else "(it printed nothing)"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--not-run", action="append", default=[])
    parser.add_argument("results", nargs="+")
    arguments = parser.parse_args()
    totals = {"passed": 0, "failed": 0, "skipped": 0}
    skipped, failed = [], []
    for path in arguments.results:
        run = os.path.splitext(os.path.basename(path))[0]
        counts = {"passed": 0, "failed": 0, "skipped": 0}
        try:
            cases = ElementTree.parse(path).getroot().iter("testcase")
        except (OSError, ElementTree.ParseError) as error:
            print(f"{run}: no results ({error}): counted as one failure")
            counts["failed"] += 1
            failed.append(f"{run}: its ctest run left no results")
            cases = []
        for case in cases:
            name = case.get("name")
            output = case.findtext("system-out")
            status = case.get("status")
            if status == "disabled":
                continue
            skip = case.find("skipped")
            if status == "run":
                counts["passed"] += 1
            elif status == "notrun" and skip is not None and skip.get("message", "").startswith(SKIPPED_BY_ITSELF):
                counts["skipped"] += 1
                skipped.append(f"{run}: {name}: {last_line(output)}")
            else:
                counts["failed"] += 1
                why = skip.get("message") if skip is not None else ""
                failed.append(f"{run}: {name}" + (f" ({why})" if why else ""))
        print(f"{run}: {counts['passed']} passed, {counts['failed']} failed, {counts['skipped']} skipped")
        for key in totals:
            totals[key] += counts[key]
    for line in skipped:
        print(f"SKIPPED {line}")
    for line in arguments.not_run:
        print(f"NOT RUN {line}")
    for line in failed:
        print(f"FAILED {line}")
    print(f"all tests: {totals['passed']} passed, {totals['failed']} failed, {totals['skipped']} skipped")
    return 1 if totals["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
