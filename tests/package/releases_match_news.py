#!/usr/bin/python3
"""The metainfo's releases are NEWS's, version for version and date for date, newest first."""
import re
import sys
import xml.etree.ElementTree as ET

news, metainfo = sys.argv[1:3]
with open(news, encoding="utf-8") as f:
    listed = re.findall(r"^(\d+\.\d+\.\d+) \((\d{4}-\d{2}-\d{2})\)$", f.read(), re.M)
released = [(r.get("version"), r.get("date")) for r in ET.parse(metainfo).getroot().iter("release")]
if not listed or listed != released:
    sys.exit(f"NEWS lists {listed}, the metainfo {released}")
