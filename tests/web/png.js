// png.js - reads the PNG files the tests meet: Chromium's screenshots (8-bit RGB or RGBA) and the
// capture tool's indexed frames, without interlacing.
'use strict';

const zlib = require('zlib');

// {width, height, channels, pixels, palette}: pixels holds `channels` bytes a pixel (1 for an
// indexed image, whose palette is an array of [r, g, b]).
function readPng(data) {
    if (data.subarray(0, 8).toString('binary') !== '\x89PNG\r\n\x1a\n')
        throw new Error('not a PNG');
    let pos = 8, width = 0, height = 0, colourType = 0, palette = [];
    const idat = [];
    while (pos + 8 <= data.length) {
        const length = data.readUInt32BE(pos), kind = data.toString('latin1', pos + 4, pos + 8);
        const body = data.subarray(pos + 8, pos + 8 + length);
        if (kind === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            colourType = body[9];
            if (body[8] !== 8 || body[12] !== 0 || ![2, 3, 6].includes(colourType))
                throw new Error('PNG of depth ' + body[8] + ', colour type ' + colourType +
                                ', interlace ' + body[12] + ': not one read here');
        } else if (kind === 'PLTE') {
            for (let i = 0; i + 2 < body.length; i += 3)
                palette.push([body[i], body[i + 1], body[i + 2]]);
        } else if (kind === 'IDAT') {
            idat.push(body);
        }
        pos += 12 + length;
    }
    const channels = {2: 3, 3: 1, 6: 4}[colourType];
    const raw = zlib.inflateSync(Buffer.concat(idat));
    const stride = width * channels;
    const pixels = Buffer.alloc(stride * height);
    for (let y = 0; y < height; y++) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const out = pixels.subarray(y * stride, (y + 1) * stride);
        const prev = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
        for (let x = 0; x < stride; x++) {
            const a = x >= channels ? out[x - channels] : 0, b = prev[x];
            const c = x >= channels ? prev[x - channels] : 0;
            let p = 0;
            if (filter === 1) {
                p = a;
            } else if (filter === 2) {
                p = b;
            } else if (filter === 3) {
                p = (a + b) >> 1;
            } else if (filter === 4) {
                const e = a + b - c;
                const pa = Math.abs(e - a), pb = Math.abs(e - b), pc = Math.abs(e - c);
                p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            out[x] = (line[x] + p) & 255;
        }
    }
    while (palette.length < 256)
        palette.push([0, 0, 0]);
    return {width, height, channels, pixels, palette};
}

module.exports = {readPng};
