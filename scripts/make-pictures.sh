#!/usr/bin/env bash
# Redraws the six status pictures shown behind the invoice item list
# (assets/pictures/<status>.BMP, 440 x 157, 24-bit Windows bitmaps).
# Needs ImageMagick and the AR PL UMing font:
#   apt-get install imagemagick fonts-arphic-uming
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/assets/pictures"

command -v convert >/dev/null || { echo "ImageMagick (convert) is missing" >&2; exit 1; }
font=$(fc-match -f '%{file}' 'AR PL UMing TW')
case "$font" in
*uming*) ;;
*) echo "the AR PL UMing font is missing (fonts-arphic-uming)" >&2; exit 1 ;;
esac

width=440
height=157
# The stamp before tilting; the item list's text is read over it, so it is
# drawn in full colour and then faded to a light watermark.
stamp_w=218
stamp_h=108
fade=0.30
tilt=-11

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One ink grain for all pictures, so the stamps look pressed, not printed.
convert -size "${stamp_w}x${stamp_h}" xc:gray60 -seed 11 +noise Gaussian \
    -colorspace gray -blur 0x1.1 -level 25%,60% "$work/grain.png"

# draw_stamp FILE WORD COLOUR BORDER(solid|dashed) TEXT(filled|hollow) MARK(none|cross) POINTSIZE
draw_stamp() {
    local file=$1 word=$2 colour=$3 border=$4 text=$5 mark=$6 size=$7
    local dash="" text_fill=$colour text_stroke=1.6 cross=""
    [ "$border" = dashed ] && dash="stroke-dasharray 14 8"
    if [ "$text" = hollow ]; then
        text_fill=none
        text_stroke=2.4
    fi
    if [ "$mark" = cross ]; then
        cross="line 16,18 $((stamp_w - 16)),$((stamp_h - 18)) line 16,$((stamp_h - 18)) $((stamp_w - 16)),18"
    fi

    convert -size "${stamp_w}x${stamp_h}" xc:none \
        -fill none -stroke "$colour" \
        -strokewidth 5 -draw "$dash roundrectangle 5,5 $((stamp_w - 6)),$((stamp_h - 6)) 16,16" \
        -strokewidth 1.6 -draw "$dash roundrectangle 14,14 $((stamp_w - 15)),$((stamp_h - 15)) 9,9" \
        -font "$font" -pointsize "$size" -kerning 6 -gravity center \
        -fill "$text_fill" -stroke "$colour" -strokewidth "$text_stroke" -annotate +0+2 "$word" \
        -fill none -strokewidth 5 -draw "$cross" \
        "$work/ink.png"

    convert "$work/ink.png" \
        \( +clone -alpha extract "$work/grain.png" -compose multiply -composite \) \
        -alpha off -compose CopyOpacity -composite \
        -background none -rotate "$tilt" \
        -channel A -evaluate multiply "$fade" +channel \
        "$work/stamp.png"

    convert -size "${width}x${height}" xc:white \
        "$work/stamp.png" -gravity east -geometry +22+0 -compose over -composite \
        -alpha off -type TrueColor "BMP3:$out/$file"
}

mkdir -p "$out"
draw_stamp 不存在.BMP 不存在 '#8a8a8a' dashed filled none 50
draw_stamp 空白.BMP 空白 '#3f6489' solid hollow none 66
draw_stamp 作廢.BMP 作廢 '#c8102e' solid filled cross 66
draw_stamp 應稅.BMP 應稅 '#1b8a3a' solid filled none 66
draw_stamp 免稅.BMP 免稅 '#08857f' solid filled none 66
draw_stamp 零稅.BMP 零稅 '#e07000' solid filled none 66

echo "status pictures written to $out"
