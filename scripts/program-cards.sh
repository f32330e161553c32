#!/usr/bin/env bash
# program-cards.sh PROGRAM: lays the cards out on the test prefix's card
# drives for the program's outside tests (PROGRAM: the folder of
# Quorvel.exe). The sample card (tools/mkcard, made first when missing) goes
# on R:; U: gets the program and no clip folder; T: the sample card with one
# clip cut short; S: the same clips made long (mkcard --long), followed in
# its list by the clips whose pictures carry their number
# (tests/engine/data/make_numbered_clips.sh: MPEG-4 with B-VOPs and H.263 at
# 10, 15 and 30 pictures a second).
set -euo pipefail
program=${1:?usage: program-cards.sh PROGRAM}
root=$(cd "$(dirname "$0")/.." && pwd)
card=${DC_TESTDATA:-$root/build/testdata}/card
long=${DC_TESTDATA:-$root/build/testdata}/longcard
numbered=${DC_TESTDATA:-$root/build/testdata}/numbered
[ -f "$card/.mkcard-stamp" ] || "$root/tools/mkcard" "$card"
# mkcard and the numbered clips' script make theirs again only when their
# sources changed.
"$root/tools/mkcard" "$long" --long
"$root/tests/engine/data/make_numbered_clips.sh" "$numbered"
cards=$root/build/winenv/cards
"$root/scripts/card-drive.sh" "$card" "$program" "$cards/r"
"$root/scripts/card-drive.sh" - "$program" "$cards/u"
"$root/scripts/card-drive.sh" "$card" "$program" "$cards/t" --truncate INFI_20240315_093008.mp4 >/dev/null
"$root/scripts/card-drive.sh" "$long" "$program" "$cards/s"
cp -p "$numbered"/card/RIVAVEZU/*.mp4 "$cards/s/RIVAVEZU/"
