#!/usr/bin/env python3
"""Writes resources/localFiles/manifest.json.gz: a synthetic firmware manifest in the published
ArduPilot format ({"format-version", "firmware": [...]}) that the firmware pages fall back to when
the manifest cannot be downloaded. Deterministic: the same bytes on every run.

It holds tens of thousands of builds and every case the station filters on: each vehicle type and
some the station does not know, each release type and unknown ones, the apj/px4 formats and others,
"-heli" platforms, fmuv2 platforms sharing board id 9 with fmuv3, bootloader strings and USB ids."""

import gzip
import io
import json
import os
import sys

VEHICLES = [
    ("Copter", "Copter", "arducopter"),
    ("HELICOPTER", "Copter", "arducopter-heli"),
    ("FIXED_WING", "Plane", "arduplane"),
    ("GROUND_ROVER", "Rover", "ardurover"),
    ("SUBMARINE", "Sub", "ardusub"),
    ("ANTENNA_TRACKER", "AntennaTracker", "antennatracker"),  # not offered by the station
]
RELEASES = [("OFFICIAL", "stable"), ("BETA", "beta"), ("DEV", "latest"),
            ("STABLE-4.0.3", "stable-4.0.3"), ("BETA-4.1.0", "beta-4.1.0")]  # the last two are skipped
FORMATS = ["apj", "px4", "hex", "abin"]  # only apj and px4 are flashable here

# (platform, board id, USB vendor, USB product, bootloader string)
BOARDS = [
    ("fmuv2", 9, 0x26AC, 0x0011, "PX4 BL FMU v2.x"),
    ("fmuv3", 9, 0x26AC, 0x0011, "PX4 BL FMU v2.x"),
    ("Pixhawk1", 9, 0x26AC, 0x0011, "PX4 BL FMU v2.x"),
    ("fmuv4", 11, 0x26AC, 0x0012, "PX4 BL FMU v4.x"),
    ("fmuv4pro", 13, 0x26AC, 0x0013, "PX4 BL FMU v4.x PRO"),
    ("fmuv5", 50, 0x26AC, 0x0032, "PX4 BL FMU v5.x"),
    ("CubeBlack", 9, 0x2DAE, 0x1011, "CubeBlack-BL"),
    ("CubeOrange", 140, 0x2DAE, 0x1016, "CubeOrange-BL"),
    ("CubeYellow", 120, 0x2DAE, 0x1002, "CubeYellow-BL"),
    ("Durandal", 139, 0x3162, 0x004B, "Durandal-BL"),
    ("Pixhawk4", 50, 0x3162, 0x0047, "Pixhawk4-BL"),
    ("MatekH743", 1013, 0x1209, 0x5740, "MatekH743-BL"),
    ("KakuteF7", 123, 0x1209, 0x5740, "KakuteF7-BL"),
    ("mRoControlZeroF7", 141, 0x1209, 0x5740, "mRoControlZeroF7-BL"),
    ("Pixracer", 11, 0x26AC, 0x0012, "PX4 BL FMU v4.x"),
]
for i in range(85):  # more boards so that the list is as long as the published one
    BOARDS.append(("SynthBoard%02d" % i, 2000 + i, 0x1209, 0x5740 + i, "SynthBoard%02d-BL" % i))

VERSIONS = ["4.0.7", "4.1.5", "4.2.3", "4.3.8", "4.4.4", "4.5.7"]


def elements():
    for platform, board_id, vid, pid, bl in BOARDS:
        for mav_type, folder, stem in VEHICLES:
            platforms = [platform]
            if mav_type in ("Copter", "HELICOPTER"):
                platforms.append(platform + "-heli")  # offered to helicopters only
            for plat in platforms:
                for release, channel in RELEASES:
                    for fmt in FORMATS:
                        for version in VERSIONS[:2] if fmt in ("hex", "abin") else VERSIONS[-1:]:
                            el = {
                                "mav-type": mav_type,
                                "vehicletype": folder,
                                "mav-firmware-version-type": release,
                                "mav-firmware-version": version,
                                "mav-firmware-version-major": int(version.split(".")[0]),
                                "format": fmt,
                                "platform": plat,
                                "board_id": board_id,
                                "url": "https://firmware.ardupilot.org/%s/%s/%s/%s.%s"
                                       % (folder, channel, plat, stem, fmt),
                                "bootloader_str": [bl],
                                "USBID": ["0x%04X/0x%04X" % (vid, pid)],
                                "brand_name": plat,
                                "manufacturer": "Synthetic",
                                "git-sha": "%040x" % (board_id * 7919 + len(plat)),
                                "mav-autopilot": "ARDUPILOTMEGA",
                                "latest": 1 if channel == "latest" else 0,
                            }
                            if fmt == "apj" and release == "OFFICIAL":
                                el["firmware_signature"] = "%064x" % (board_id * 104729 + len(stem))
                            yield el


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.path.join(root, "resources", "localFiles", "manifest.json.gz")
    doc = {"format-version": "1.0.0", "firmware": list(elements())}
    text = json.dumps(doc, indent=4, sort_keys=True).encode("utf-8")
    buf = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", fileobj=buf, mtime=0, compresslevel=9) as gz:
        gz.write(text)
    with open(out, "wb") as f:
        f.write(buf.getvalue())
    print("%s: %d elements, %d bytes (%d unpacked)" % (out, len(doc["firmware"]), len(buf.getvalue()), len(text)),
          file=sys.stderr)


if __name__ == "__main__":
    main()
