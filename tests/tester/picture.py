"""Pictures for the tester's checks, with the standard library only: the tester's BMP (32-bit, top-down or
bottom-up), an X server's screenshot in xwd's format (ZPixmap, 24 or 32 bits a pixel), and PNG output.
A picture is (width, height, rows), each row a list of (r, g, b)."""
import struct
import zlib


def read_bmp(path):
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        raise ValueError(f"{path}: not a BMP")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, planes, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 32:
        raise ValueError(f"{path}: {bits} bits a pixel, 32 expected")
    rows = []
    for row in range(abs(height)):
        start = offset + row * width * 4
        rows.append([(data[i + 2], data[i + 1], data[i]) for i in range(start, start + width * 4, 4)])
    if height > 0:
        rows.reverse()
    return width, abs(height), rows


def read_xwd(path):
    data = open(path, "rb").read()
    fields = struct.unpack_from(">25I", data, 0)
    header_size, _, pixmap_format, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError(f"{path}: ZPixmap of 24 or 32 bits a pixel expected")
    start = header_size + 12 * ncolors
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def channel(pixel, mask):
        shift = (mask & -mask).bit_length() - 1
        return (pixel & mask) >> shift

    rows = []
    for row in range(height):
        line = data[start + row * bytes_per_line:start + row * bytes_per_line + width * step]
        pixels = []
        for i in range(0, width * step, step):
            pixel = int.from_bytes(line[i:i + step], order)
            pixels.append((channel(pixel, red_mask), channel(pixel, green_mask), channel(pixel, blue_mask)))
        rows.append(pixels)
    return width, height, rows


def write_png(path, picture):
    width, height, rows = picture
    raw = b"".join(b"\x00" + bytes(value for pixel in row for value in pixel) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    import sys
    source, target = sys.argv[1], sys.argv[2]
    write_png(target, read_xwd(source) if source.endswith(".xwd") else read_bmp(source))
