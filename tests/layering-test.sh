#!/bin/sh
# Data flows one way: input and the timer reach the session, the session
# the world, the world the frame, the frame the window. So each folder
# includes only from the folders below it in this list, never from one
# above. The browser's page (web/) is a shell beside the window's: it
# stands on the session, and nothing stands on it, nor does it use Qt.
# Usage: layering-test.sh PROJECT_ROOT
set -u

cd "$1" || exit 1
LAYERS="res platform game replay session web view profile desktop app"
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
for layer in $LAYERS; do
    [ "$layer" = web ] && continue
    if grep -rqE '#include "web/' "$layer" --include='*.cpp' --include='*.h'; then
        echo "FAIL: $layer/ includes from web/, the browser's shell:" >&2
        grep -rnE '#include "web/' "$layer" --include='*.cpp' --include='*.h' | sed 's/^/  /' >&2
        failures=$((failures + 1))
    fi
done
if grep -rqE '#include <Q|#include "(view|profile|desktop|app)/' web --include='*.cpp' --include='*.h'; then
    echo "FAIL: web/ uses Qt or the window's folders:" >&2
    grep -rnE '#include <Q|#include "(view|profile|desktop|app)/' web --include='*.cpp' --include='*.h' | sed 's/^/  /' >&2
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "every folder includes only from the ones below it"
exit "$failures"
