#!/usr/bin/env python3
"""Writes the starting seeds of the fuzz targets into seeds/<target>/ (run once; the files are kept
in the tree, and inputs that found a fault are added beside them by hand)."""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
seeds = os.path.join(here, "..", "seeds")


def put(target, name, data):
    folder = os.path.join(seeds, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def bmp(width, height, bits, rows, palette=(), top_down=False):
    """rows: bottom row first, each a bytes object already padded to 4 bytes."""
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    pixels = b"".join(rows)
    offset = 14 + 40 + len(pal)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits, 0,
                       len(pixels), 2835, 2835, len(palette), 0)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return head + info + pal + pixels


# --- bitmap reader
mono = [(0, 0, 0), (255, 255, 255)]
put("bmp_reader", "mono_8x2.bmp", bmp(8, 2, 1, [b"\xa5\0\0\0", b"\x0f\0\0\0"], mono))
put("bmp_reader", "mono_top_down.bmp", bmp(8, 2, 1, [b"\xff\0\0\0", b"\x00\0\0\0"], mono, top_down=True))
pal16 = [(i * 16, 255 - i * 16, i * 8) for i in range(16)]
put("bmp_reader", "nibbles_3x3.bmp", bmp(3, 3, 4, [b"\x01\x20\0\0", b"\x34\x50\0\0", b"\xf0\x10\0\0"], pal16))
put("bmp_reader", "colour_2x2.bmp", bmp(2, 2, 24, [b"\0\0\xff\xff\xff\xff\0\0", b"\0\xff\0\xff\0\0\0\0"]))
# a font strip: glyphs of widths 1..3 with one blank column between, 4 rows
widths = [1, 2, 1, 3, 1, 2, 2, 1, 1, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2]
cols = [0]
for w in widths:
    cols += [1] * w + [0]
cols += [0]
width = len(cols)
row = 0
for i, c in enumerate(cols):
    if not c:
        row |= 1 << (width - 1 - i)
nbytes = (width + 7) // 8
data = (row << (nbytes * 8 - width)).to_bytes(nbytes, "big")
data += b"\0" * ((-len(data)) % 4)
put("bmp_reader", "font_strip.bmp", bmp(width, 4, 1, [data] * 4, mono))
put("bmp_reader", "truncated.bmp", bmp(8, 2, 1, [b"\xa5\0\0\0", b"\x0f\0\0\0"], mono)[:40])

# --- data-file loader
put("viewer_loader", "year_first.adc",
    "# logger notes\n" + "".join("2008:03:05 14:%02d:09;temp=;%d.5;hum=;-%d\n" % (i, i, i * 3) for i in range(12)))
put("viewer_loader", "slashed_ms.adc",
    "".join("05/03/2008 14:07:%02d:%03d\t%d\t-%d.25\n" % (i, i * 37, i, i) for i in range(10)))
put("viewer_loader", "month_first.adc",
    "".join("12/%02d/2008 10:00:00;%d\n" % (20 + i, i) for i in range(8)) +
    "".join("01/%02d/2009 10:00:00;%d\n" % (1 + i, 8 + i) for i in range(4)))
put("viewer_loader", "notes_at_end.adc",
    "".join("2009:01:01 00:00:%02d;%d;%d\n" % (i, i, -i) for i in range(6)) + "# note\n" * 20)
put("viewer_loader", "bad_cells.adc", "2008:03:05 14:07:09;x;1e999;-\n2008:03:05 14:07:08;1;2;3;4\n2008:03:05 14:07:10;;;\n")

# --- configuration lines and files (first byte: bit 0 French, bits 1..5 identity, bit 6 as a file)
put("config_file", "board_lines.txt",
    "\x00ec=1 id=7 fs=100ms\nm0=ec;id;a3=a*2,1,n=x\na0.name=Temperature a0.type=PT100\na3=a*2.50+0,2\n")
put("config_file", "file_french.txt",
    "\x41# Configuration VornLog S v1404 09Apr2014 21:54:30\nec=1\nm1=macro with blanks \na1.name=Pression\n")
put("config_file", "file_model_e.txt", "\x44ec=0\na2=5\na2.type=NTC\n# comment\nbad item\nx=\n")
put("config_file", "long_values.txt", "\x40" + "a5=" + "9" * 150 + "\n" + "m2=" + "z" * 1200 + "\n")

# --- settings (first byte: bit 0 a whole file, else key index and value pairs)
put("settings", "file.ini", "\x01language=f\nCOM=/dev/ttyUSB0\nBaud=115200\nlog=2\nWindowWidth=800\nunknown=1\nnoequals\n")
put("settings", "set_values.bin", "\x00" + "\x00d\n" + "\x07" + "57600\n" + "\x05" + "VornLog S\n" + "\x18" + "3\n")
put("settings", "crlf.ini", "\x01target=VornLog F\r\nphone=0123\r\n=x\r\nBaud=\r\n")

# --- Intel hex (first byte: 0 any text, 1 chipmake writer, 2 the transfers' writer)
put("intel_hex", "records.hex",
    "\x00:100000000C9434000C9446000C9446000C944600B8\n:0400100001020304E2\n:020000021000EC\n:00000001FF\n")
put("intel_hex", "short_record.hex", "\x00:10000000AABB\r\n:0Z000000\n:FF00000001\n")
put("intel_hex", "chipmake_writer.bin", "\x01\xf0\xff\x00\x20" + "".join(chr(i) for i in range(64)))
put("intel_hex", "transfer_writer.bin", "\x02\x07" + "".join(chr(i) for i in range(200)))

# --- firmware download (image, banner/board, limits, stop; then the board's bytes)
put("firmware_download", "script_ok.bin", "\x05\x00\x00\x00" + "ok\nok\nok\n")
put("firmware_download", "hex_model_e.bin", "\x01\x81\x00\x00" + "\x00\x5a\x00\x5a\x01\x5a")
put("firmware_download", "binary_model_s.bin", "\x04\x01\x00\x00" + "\x06" * 10)
put("firmware_download", "other_banner.bin", "\x02\x0e\x00\x00dl\r\nDownload F\r\n")
put("firmware_download", "stop_early.bin", "\x03\x01\x00\x03" + "\x00" * 8)

# --- upload (actions: 0 Host File, 1 Start, 2 Stop, 3 link, 4 refresh, 5 abandon, 6 "up NAME", else a line)
put("data_upload", "start_and_records.bin",
    "\x01\x19\n" + "vornlog.adc\n" + "\x07>2008:03:05 14:07:11;3\n" + "\x07>2008:03:05 14:07:12;4\n" + "\x07ok\n")
put("data_upload", "board_capture.bin", "\x06cap5.adc\n" + "\x07>1;2\n" + "\x02" + "\x07>3;4\n" + "\x07end\n")
put("data_upload", "typed_names.bin",
    "\x00sub/x.adc\n" + "\x01\x01\n" + "t.adc\n" + "sub/x.adc\n" + "\x03" + "\x00../../y.adc\n" + "\x01\x11\n" + "t.adc\n")
# Found by the fuzzer: a typed Host File climbing out of the folder, then Start with that name.
put("data_upload", "host_name_leaves_folder.bin", "\x00../../y.adc\n" + "\x01\x11\n" + "y.adc\n")
# Found by the fuzzer: Host File "./" names the folder itself (the records stay in its ".part" file).
put("data_upload", "host_name_is_folder.bin", b"./\x00yc\x01" + b"\x00" * 6 + b"tc\n\x14./")
put("data_upload", "binary.bin", "\x01\x05\n" + "log.bin\n" + "\x07>0a0B0c\n" + "\x07>zz\n" + "\x07done\n")

# --- sealbin (mode, check value, memory words; then the image)
put("sealbin_stamp", "binary.bin", b"\x03\xde\xc0\xa1\xd5\x00\x10" + bytes(range(37)))
put("sealbin_stamp", "hex.hex", b"\x02\x2c\x5a\x00\x00\x00\x3f" +
    b":100000000C9434000C9446000C9446000C944600B8\n:0400100001020304E2\n")
put("sealbin_stamp", "hex_short_line.hex", b"\x02\x3f\x7e\x00\x00\xff\xff" + b":10000000AABB\n")

# --- ELF and stabs (mode bit 0: build an image from the input, bit 1 verbose, bit 2 pieces)
def stab(pick, other, desc, value, text):
    return bytes([pick, other]) + struct.pack("<HI", desc, value) + text + b"\n"

# mode, shape, text words, data length and bytes, bss, 2 symbols
elf = bytes([0x01, 0x00, 0x04]) + bytes([2]) + b"ab" + bytes([8, 2])
elf += bytes([0]) + struct.pack("<I", 0) + b"main\n" + bytes([1]) + struct.pack("<I", 0x800060) + b"counter\n"
elf += stab(13, 0, 0, 0, b"main.c")
elf += stab(14, 0, 0, 0, b"int:t1=r1;-32768;32767;")
elf += stab(8, 0, 3, 0, b"main:F1")
elf += stab(12, 1, 7, 4, b"")
elf += stab(10, 0, 0, 2, b"x:1")
elf += stab(7, 0, 0, 0, b"counter:G1")
elf += stab(8, 0, 0, 8, b"")
put("elf_debug", "stabs.bin", elf)
put("elf_debug", "stabs_verbose.bin", bytes([0x07]) + elf[1:])
put("elf_debug", "raw_header.elf", b"\x00\x7fELF\x01\x01\x01" + b"\0" * 9 + struct.pack("<HHI", 2, 83, 1) + b"\0" * 28)
