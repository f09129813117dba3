#!/bin/sh
# Data flows one way: input and the timer reach the session, the session
# the world, the world the frame, the frame the window. So each folder
# includes only from the folders below it in this list, never from one
# above. Usage: layering-test.sh PROJECT_ROOT
set -u

cd "$1" || exit 1
LAYERS="res platform game replay session view profile desktop app"
below=
failures=0
for layer in $LAYERS; do
    for used in $(grep -rhoE '#include "[a-z]+/' "$layer" --include='*.cpp' --include='*.h' |
        sed 's/#include "//; s/\/$//' | sort -u); do
        case " $below $layer " in
        *" $used "*) ;;
        *)
            echo "FAIL: $layer/ includes from $used/, which is not below it:" >&2
            grep -rnE "#include \"$used/" "$layer" --include='*.cpp' --include='*.h' | sed 's/^/  /' >&2
            failures=$((failures + 1))
            ;;
        esac
    done
    below="$below $layer"
done
[ "$failures" -eq 0 ] && echo "every folder includes only from the ones below it"
exit "$failures"
