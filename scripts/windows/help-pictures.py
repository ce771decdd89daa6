#!/usr/bin/env python3
"""The help folder for the Windows build, whose Qt has no SVG module: each inline SVG picture of
the page becomes a PNG beside it, drawn at twice the size shown (as the Linux build draws them) so
that it stays sharp when printed.  help-pictures.py SOURCE_HELP_FOLDER TARGET_HELP_FOLDER"""
import pathlib
import re
import shutil
import subprocess
import sys

source, target = map(pathlib.Path, sys.argv[1:3])
if target.exists():
    shutil.rmtree(target)
shutil.copytree(source, target)
(target / "pictures").mkdir()
page = (source / "index.htm").read_text(encoding="utf-8")
count = 0


def picture(match):
    global count
    count += 1
    size = 20 if 'class="i"' in match.group(1) else 28
    name = f"pictures/{count}.png"
    subprocess.run(["rsvg-convert", "-w", str(size * 2), "-h", str(size * 2),
                    "-o", str(target / name)], input=match.group(0).encode(), check=True)
    return f'<img src="{name}" width={size} height={size}>'


page = re.sub(r"<svg\b([^>]*)>.*?</svg>", picture, page, flags=re.S)
(target / "index.htm").write_text(page, encoding="utf-8")
