#!/usr/bin/env node
// video_test.js - the capture tool's videos played where people watch them: headless Chromium.
//
// usage: node video_test.js --capture valdorin-capture --resource VALDORIN.EXE
// The .webm (and the .mp4, where this Chromium plays H.264) play in a <video> element to their
// end with every frame; the animated PNG animates in an <img>, looping, with every frame.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {launch} = require('./browser.js');

const FRAMES = 40;  // frame passes captured: the video holds FRAMES + 1 frames
const TICK = 500 / 35043;  // seconds, one frame of the 70.086 Hz clock
const PATIENCE = 20000;  // ms for a short video to play to its end

class Failure extends Error {}

function check(condition, message) {
    if (!condition)
        throw new Failure(message);
}

function parse(argv) {
    const args = {};
    for (let i = 0; i + 1 < argv.length; i += 2)
        args[argv[i].replace(/^--/, '')] = path.resolve(argv[i + 1]);
    if (!args.capture || !args.resource) {
        console.error('usage: video_test.js --capture PATH --resource PATH');
        process.exit(2);
    }
    return args;
}

// Plays `file` in a muted <video> to its end; what the element reports then.
async function play(page, file) {
    return page.evaluate(async (file, patience) => {
        const v = document.createElement('video');
        v.muted = true;
        v.src = file;
        document.body.appendChild(v);
        const ended = new Promise((resolve, reject) => {
            v.onended = resolve;
            v.onerror = () => reject(new Error('cannot play ' + file + ': ' +
                                               (v.error ? v.error.message || v.error.code : '?')));
            setTimeout(() => reject(new Error(file + ' did not reach its end')), patience);
        });
        await v.play();
        await ended;
        const q = v.getVideoPlaybackQuality();
        const r = {frames: q.totalVideoFrames, duration: v.duration,
                   width: v.videoWidth, height: v.videoHeight};
        v.remove();
        return r;
    }, file, PATIENCE);
}

// The animated PNG as an <img>: whether what the page shows of it changes (a canvas would only
// ever get its first frame), and its frames and loops as the browser's image decoder counts them.
async function animate(page, file) {
    const r = await page.evaluate(async (file) => {
        const img = new Image();
        img.id = 'apng';
        img.src = file;
        document.body.appendChild(img);
        await img.decode();
        const r = {width: img.naturalWidth, height: img.naturalHeight};
        if (typeof ImageDecoder !== 'undefined') {
            const data = await (await fetch(file)).arrayBuffer();
            const decoder = new ImageDecoder({data, type: 'image/png'});
            await decoder.tracks.ready;
            await decoder.completed;
            const track = decoder.tracks.selectedTrack;
            r.frames = track.frameCount;
            r.loops = String(track.repetitionCount);  // Infinity would not survive the trip back
        }
        return r;
    }, file);
    const img = await page.$('#apng');
    const first = Buffer.from(await img.screenshot({type: 'png'}));
    r.changed = false;
    for (let i = 0; i < 40 && !r.changed; i++) {
        await new Promise((resolve) => setTimeout(resolve, 50));
        r.changed = !first.equals(Buffer.from(await img.screenshot({type: 'png'})));
    }
    return r;
}

async function main() {
    const args = parse(process.argv.slice(2));
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'valdorin-video-'));
    let browser;
    try {
        fs.copyFileSync(args.resource, path.join(dir, 'VALDORIN.EXE'));
        const files = ['intro.webm', 'intro.mp4', 'intro.apng'];
        for (const file of files) {
            const extra = file.endsWith('.apng') ? [] : ['--size', '640x480'];
            childProcess.execFileSync(args.capture,
                                      ['--frames', String(FRAMES), '--video', file].concat(extra),
                                      {cwd: dir, timeout: 60000});
        }
        // Served over http:// rather than file://, as a page would embed them.
        const server = require('http').createServer((req, res) => {
            const name = path.basename(decodeURIComponent(req.url));
            const types = {'.webm': 'video/webm', '.mp4': 'video/mp4', '.apng': 'image/apng',
                           '.html': 'text/html'};
            const at = path.join(dir, name);
            if (!fs.existsSync(at)) {
                res.writeHead(404);
                res.end();
                return;
            }
            res.writeHead(200, {'Content-Type': types[path.extname(name)] || 'text/plain'});
            res.end(fs.readFileSync(at));
        });
        fs.writeFileSync(path.join(dir, 'index.html'), '<!doctype html><body></body>');
        await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
        let page;
        ({browser, page} = await launch(
            {width: 800, height: 600, extraFlags: ['--autoplay-policy=no-user-gesture-required']}));
        await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);

        const want = FRAMES + 1;
        const webm = await play(page, 'intro.webm');
        check(webm.frames === want, `intro.webm played ${webm.frames} frames, not ${want}`);
        check(Math.abs(webm.duration - want * TICK) < 0.002,
              `intro.webm lasts ${webm.duration} s, not ${want * TICK}`);
        check(webm.width === 640 && webm.height === 480, 'intro.webm is ' + webm.width + 'x' +
              webm.height);

        const h264 = await page.evaluate(() => document.createElement('video').canPlayType(
            'video/mp4; codecs="avc1.64001f"'));
        if (h264) {
            const mp4 = await play(page, 'intro.mp4');
            check(mp4.frames === want, `intro.mp4 played ${mp4.frames} frames, not ${want}`);
            check(Math.abs(mp4.duration - want * TICK) < 0.002,
                  `intro.mp4 lasts ${mp4.duration} s, not ${want * TICK}`);
            console.log(`intro.mp4: H.264 plays here ("${h264}"), ${mp4.frames} frames`);
        } else {
            console.log('intro.mp4: this Chromium does not play H.264 (canPlayType says no)');
        }

        const apng = await animate(page, 'intro.apng');
        check(apng.width === 320 && apng.height === 200, 'intro.apng is ' + apng.width + 'x' +
              apng.height);
        check(apng.changed, 'intro.apng does not animate in an <img>');
        check(apng.frames === undefined || apng.frames === want,
              `intro.apng has ${apng.frames} frames, not ${want}`);
        check(apng.loops === undefined || apng.loops === 'Infinity',
              `intro.apng plays ${apng.loops} more times, not for ever`);
        console.log(`intro.webm: ${webm.frames} frames in ${webm.duration} s; intro.apng: ` +
                    `animates, ${apng.frames} frames, looping ${apng.loops}`);
        server.close();
    } catch (err) {
        console.log(`FAIL video: ${err instanceof Failure ? err.message : err.stack}`);
        process.exitCode = 1;
    } finally {
        if (browser)
            await browser.close();
        fs.rmSync(dir, {recursive: true, force: true});
    }
    if (!process.exitCode)
        console.log('ok video');
    process.exit();
}

main();
