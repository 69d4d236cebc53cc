#!/bin/sh
# Starts the standalone app on the current display (run under xvfb-run), checks that
# it stays up and shows a window named after the product, then asks it to quit.
set -u
app="$1"

"$app" >/dev/null 2>&1 &
pid=$!

found=0
for _ in $(seq 1 40); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        echo "the app exited early (status $?)"
        exit 1
    fi
    if xwininfo -root -tree 2>/dev/null | grep -q '"Tessaline"'; then
        found=1
        break
    fi
    sleep 0.25
done

# Let it run with its editor for a moment (the 50 ms refresh, audio device set-up).
sleep 2
alive=0
kill -0 "$pid" 2>/dev/null && alive=1

kill -TERM "$pid" 2>/dev/null
for _ in $(seq 1 20); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
done
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

[ "$found" -eq 1 ] || { echo "no window named Tessaline appeared"; exit 1; }
[ "$alive" -eq 1 ] || { echo "the app did not keep running"; exit 1; }
echo "standalone window shown"
