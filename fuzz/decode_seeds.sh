#!/usr/bin/env bash
# Seeds for the job decoder's fuzzer: jobs printed by the rendering library, through the host,
# from the committed drawing scripts (shapes, transfers and text, in vector mode on a small page
# of 60 x 40 mm at 600 dpi, text also as downloaded glyphs) and from a script with passthrough
# bytes on its first and later pages, written into the current folder.
# Usage: decode_seeds.sh GRYNHOST FIXTURES-FOLDER
set -euo pipefail
host="$1"
fixtures="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$host" install --machine "$work/m" > /dev/null
printer=(--machine "$work/m" --printer "GRYN Demo")
# The printer's devmode as it stands, then with text as downloaded glyphs (an item of the model;
# the assignment stays the printer's, so it comes second).
"$host" settings "${printer[@]}" --devmode-out "$work/vector.dm" > /dev/null
"$host" settings "${printer[@]}" --set VPD_IDC_USER_OTHERS_CHOICE_TTF=1 \
    --devmode-out "$work/glyphs.dm" > /dev/null

# A byte of the devmode at the offset set to the value (a number), or ORed with it.
put() { printf "$(printf '\\%03o' "$3")" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
byte() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
for dm in "$work/vector.dm" "$work/glyphs.dm"; do
    put "$dm" 72 $(( $(byte "$dm" 72) | 15 ))
    put "$dm" 76 1; put "$dm" 77 0      # portrait
    put "$dm" 78 0; put "$dm" 79 1      # a user paper size (256)
    put "$dm" 80 144; put "$dm" 81 1    # 40 mm long (400 x 0.1 mm)
    put "$dm" 82 88; put "$dm" 83 2     # 60 mm wide
done
dm="$work/vector.dm"
cp "$dm" "$work/passthrough.dm"
put "$work/passthrough.dm" 224 $(( $(byte "$dm" 224) | 1 ))  # passthrough mode

cat > "$work/passthrough.txt" <<'SCRIPT'
document Pass
page
escape 19 hex 05 00 1B 45 41 42 43
endpage
page
brush solid FF0000
move 10 10
line 100 10
line 100 100
close
fill
escape 19 hex 04 00 1B 45 0D 0A
move 110 10
line 200 10
line 200 100
close
fill
endpage
enddocument
SCRIPT

print() { "$host" print "${printer[@]}" --devmode "$work/$1.dm" --out "decode_$2.prn" "$3" > /dev/null; }
print vector shapes "$fixtures/shapes/shapes.txt"
print vector transfers "$fixtures/transfers/transfers.txt"
print vector text_characters "$fixtures/text/text.txt"
print glyphs text_glyphs "$fixtures/text/text.txt"
print passthrough passthrough "$work/passthrough.txt"

# The glyph seed is there for the glyph records: a devmode that no longer asks for downloaded
# glyphs would make it a second copy of the characters seed.
listing="$("$host" decode --records decode_text_glyphs.prn)"
if [[ "$listing" != *"0x54 glyph-download"* ]]; then
    echo "decode_seeds.sh: the glyph seed holds no glyph download" >&2
    exit 1
fi
