# Sourced by the real-window tests: the id of the first window on screen named exactly NAME, waiting up to
# ten seconds for it to be mapped.
window_named() {
    for _ in $(seq 100); do
        for w in $(xwininfo -root -tree 2> /dev/null | sed -n "s/^ *\(0x[0-9a-f]*\) \"$1\".*/\1/p"); do
            if xwininfo -id "$w" 2> /dev/null | grep -q 'Map State: IsViewable'; then
                echo "$w"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}
