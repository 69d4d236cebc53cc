#!/usr/bin/env python3
"""Checks that the source folders include one another only downwards.

The folders form floors: common < engine < storage, news < processor < editor.
A file may include a file of its own folder or of a folder below it; the one
allowed upward include is the processor creating its editor. Sub-folders count
as their top folder (editor/panels is the editor). Exits non-zero, naming every
offending include, when the rule is broken."""

import os
import re
import sys

FLOORS = {"common": 0, "engine": 1, "storage": 2, "news": 2, "processor": 3, "editor": 4}
ALLOWED_UPWARD = {("processor/PluginProcessor.cpp", "editor/PluginEditor.h")}
# Folders on one floor do not include each other either way round, except these.
ALLOWED_SIDEWAYS = {("storage", "news")}
# Below the processor nothing draws: no GUI module, no plug-in framework.
NO_GUI = {"common", "engine", "storage", "news"}
gui_module = re.compile(r'^\s*#\s*include\s+<(juce_(?:gui_basics|gui_extra|graphics|audio_processors|audio_utils)/[^>]+)>', re.MULTILINE)

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "source")
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
problems = []

for folder, _, names in os.walk(root):
    for name in names:
        path = os.path.join(folder, name)
        source = os.path.relpath(path, root)
        top = source.split(os.sep)[0]
        if top not in FLOORS:
            problems.append(f"{source}: folder '{top}' has no floor")
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        if top in NO_GUI:
            for module in gui_module.findall(text):
                problems.append(f"{source} includes <{module}>: {top} has no GUI")
        for target in include.findall(text):
            target_top = target.split("/")[0]
            if target_top not in FLOORS or target_top == top:
                continue
            if (source, target) in ALLOWED_UPWARD:
                continue
            if FLOORS[target_top] > FLOORS[top]:
                problems.append(f"{source} includes {target}: {top} is below {target_top}")
            elif FLOORS[target_top] == FLOORS[top] and (top, target_top) not in ALLOWED_SIDEWAYS:
                problems.append(f"{source} includes {target}: {top} and {target_top} are side by side")

if problems:
    print("Includes that go against the layers:", file=sys.stderr)
    for p in sorted(problems):
        print("  " + p, file=sys.stderr)
    sys.exit(1)
print("layers: every include goes downwards")
