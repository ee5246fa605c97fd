# shellcheck shell=bash
# The shell tests' two assertions; each counts its failures in $failures.
failures=0

check() { # check DESCRIPTION COMMAND...: the command must succeed
    local what="$1"
    shift
    if "$@" >/dev/null 2>&1; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        failures=$((failures + 1))
    fi
}

refute() { # refute DESCRIPTION COMMAND...: the command must fail
    local what="$1"
    shift
    if "$@" >/dev/null 2>&1; then
        echo "FAILED: $what"
        failures=$((failures + 1))
    else
        echo "ok: $what"
    fi
}
