#!/usr/bin/env bash
# Runs a command on the X display given (DISPLAY, XAUTHORITY) with a Japanese input method as
# an office's desktop has it: fcitx5 with Mozc, Qt's fcitx5 module (QT_IM_MODULE=fcitx,
# XMODIFIERS=@im=fcitx), on a session bus of its own. Mozc refuses to run as root: run by root,
# the command and the input method run as the ordinary user MILTEA_IM_USER (made when missing,
# "milteaim" unless told). Used by scripts/desktoptest.sh inside its X session.
set -euo pipefail
for tool in fcitx5 fcitx5-remote dbus-run-session dbus-send; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (bash scripts/setup.sh installs it)" >&2; exit 1; }
done

home=$(mktemp -d /tmp/miltea-im.XXXXXX)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config/fcitx5" "$home/runtime"
chmod 700 "$home/runtime"
# one group: the keyboard, then Mozc, which fcitx5-remote -o switches on
cat > "$home/.config/fcitx5/profile" <<'EOF'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
EOF
if [ -n "${XAUTHORITY:-}" ] && [ -f "$XAUTHORITY" ]; then
  cp "$XAUTHORITY" "$home/.Xauthority"
fi

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  user=${MILTEA_IM_USER:-milteaim}
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  chown -R "$user:" "$home"
  as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups)
fi

# the session: the bus, the input method (waited for until it holds its name on the bus and
# knows Mozc), then the command
session='
  fcitx5 >"$HOME/fcitx5.log" 2>&1 & im=$!
  # at the end the input method and the Mozc server it started for this home (which outlives it)
  stop() {
    kill "$im" 2>/dev/null; wait "$im" 2>/dev/null
    for p in $(pgrep -u "$(id -u)" -x mozc_server); do
      if tr "\0" "\n" < "/proc/$p/environ" 2>/dev/null | grep -qxF "HOME=$HOME"; then
        kill "$p" 2>/dev/null; while kill -0 "$p" 2>/dev/null; do sleep 0.1; done
      fi
    done
  }
  trap stop EXIT
  for _ in $(seq 1 300); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
         org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null | grep -q "boolean true" \
       && [ "$(fcitx5-remote -m mozc 2>/dev/null)" = mozc ]; then
      break
    fi
    sleep 0.1
  done
  [ "$(fcitx5-remote -m mozc 2>/dev/null)" = mozc ] || { echo "fcitx5 with Mozc did not start:" >&2; cat "$HOME/fcitx5.log" >&2; exit 1; }
  "$@"'
"${as_user[@]}" env HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XAUTHORITY="$home/.Xauthority" \
  DISPLAY="$DISPLAY" QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx \
  dbus-run-session -- bash -c "$session" input-method "$@"
