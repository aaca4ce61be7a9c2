#!/usr/bin/env node
// page_test.js - the web page in headless Chromium and Firefox: what it shows beside the headless
// PC, its pace, which keys end it, the hint, the text screen, running again, dropped files, what a
// screen reader gets, a phone, browser zoom, a browser without wasm, and what axe-core and
// html-validate find.
//
// usage: node page_test.js CHECK [--engine chromium|firefox] --page valdorin.html
//        --capture valdorin-capture --resource EXE
// CHECK is one of the names in CHECKS. The page is copied alone into an empty folder and opened
// from there through file://, as a person would open it. With VALDORIN_SHOTS naming a folder, the
// checks that look at the page leave their screenshots there, for a person to look at.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {pathToFileURL} = require('url');
const {launch, ENGINES} = require('./browser.js');
const {readPng} = require('./png.js');

const FRAME_W = 320, FRAME_H = 200, FRAME_BYTES = FRAME_W * FRAME_H;
const REFRESH_HZ = 70.086;
const CAPTURED = 900;  // frames of the headless run a screenshot is looked up among
const PATIENCE = 15000;  // ms for the page to reach a state it should reach at once
const RUN_AGAIN = 'Press Enter, or click or tap, to run VALDORIN again.';
const TAP_AGAIN = 'Tap to run VALDORIN again.';  // on a touch screen
const DOUBLE_TAP_MS = 300;  // the page's: a second tap within this makes a double tap

class Failure extends Error {}

function check(condition, message) {
    if (!condition)
        throw new Failure(message);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- The headless PC's frames -------------------------------------------------------------------

// The frames of the headless run on `resource` (the title, then one after each frame pass) and
// the colours they show, as [r, g, b] with 6-bit levels widened as the capture tool widens them.
function headlessFrames(args, resource) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'valdorin-web-capture-'));
    try {
        fs.writeFileSync(path.join(dir, 'VALDORIN.EXE'), resource);
        const raw = childProcess.execFileSync(
            args.capture, ['--frames', String(CAPTURED), '--raw', '-', '--png', 'last.png'],
            {cwd: dir, maxBuffer: (CAPTURED + 2) * FRAME_BYTES, timeout: 60000});
        check(raw.length === (CAPTURED + 1) * FRAME_BYTES,
              'capture wrote ' + raw.length + ' bytes');
        const png = readPng(fs.readFileSync(path.join(dir, 'last.png')));
        return {raw, palette: png.palette};
    } finally {
        fs.rmSync(dir, {recursive: true, force: true});
    }
}

// Whether screen pixel x, y lies in `box` ([left, top, right, bottom), or null for none).
const inBox = (box, x, y) => box !== null && x >= box[0] && x < box[2] && y >= box[1] && y < box[3];

// The screenshot read back as 320 x 200 colours, each frame pixel a block of 5 x 6 screen pixels
// that must all be the same; throws at the first block that is not. A block that `hidden` (a box
// over the picture: the hint) touches is not read, and comes back as -1.
function blocksOf(shot, hidden = null) {
    check(shot.width === FRAME_W * 5 && shot.height === FRAME_H * 6,
          'screenshot is ' + shot.width + 'x' + shot.height + ', not 1600x1200');
    const n = shot.channels, colours = new Int32Array(FRAME_BYTES);
    for (let y = 0; y < FRAME_H; y++) {
        for (let x = 0; x < FRAME_W; x++) {
            const at = (sx, sy) => {
                const i = (sy * shot.width + sx) * n;
                return shot.pixels[i] << 16 | shot.pixels[i + 1] << 8 | shot.pixels[i + 2];
            };
            if (hidden && 5 * x < hidden[2] && 5 * x + 5 > hidden[0] && 6 * y < hidden[3] &&
                6 * y + 6 > hidden[1]) {
                colours[y * FRAME_W + x] = -1;
                continue;
            }
            const c = at(5 * x, 6 * y);
            for (let dy = 0; dy < 6; dy++)
                for (let dx = 0; dx < 5; dx++)
                    check(at(5 * x + dx, 6 * y + dy) === c,
                          `frame pixel ${x},${y} is not one colour: screen pixel ` +
                          `${5 * x + dx},${6 * y + dy} differs`);
            colours[y * FRAME_W + x] = c;
        }
    }
    return colours;
}

// The index of the headless frame the screenshot shows exactly, palette included, or -1; with
// the number of pixels of the best candidate that differ.
function matchFrame(colours, frames) {
    const rgb = frames.palette.map(([r, g, b]) => r << 16 | g << 8 | b);
    let best = {k: -1, wrong: FRAME_BYTES};
    for (let k = 0; k <= CAPTURED; k++) {
        const frame = frames.raw.subarray(k * FRAME_BYTES, (k + 1) * FRAME_BYTES);
        let wrong = 0;
        for (let i = 0; i < FRAME_BYTES && wrong < best.wrong; i++)
            if (colours[i] !== -1 && rgb[frame[i]] !== colours[i])
                wrong++;
        if (wrong < best.wrong)
            best = {k, wrong};
        if (wrong === 0)
            break;
    }
    return best;
}

// ---- The page -----------------------------------------------------------------------------------

// Opens the page, copied alone into an empty folder, in a fresh browser; runs body(page, session),
// then closes everything, whatever happens.
async function withPage(args, body, {beforeLoad, width = 1600, height = 1200, javaScript} = {}) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'valdorin-web-'));
    const {browser, page} = await launch({engine: args.engine, width, height, javaScript});
    const errors = [];
    try {
        const file = path.join(dir, 'valdorin.html');
        fs.copyFileSync(args.page, file);
        page.on('pageerror', (err) => errors.push(err.message));
        if (beforeLoad)
            await beforeLoad(page);
        await page.goto(pathToFileURL(file).href);
        await body(page, {errors, dir});
    } finally {
        await browser.close();
        fs.rmSync(dir, {recursive: true, force: true});
    }
}

async function state(page) {
    return page.evaluate(() => ({
        state: valdorin.state, frames: valdorin.frames, runs: valdorin.runs,
        text: Array.from(document.querySelectorAll('#text div'), (row) => row.textContent),
        status: document.getElementById('status').textContent,
    }));
}

async function waitUntil(page, fn, arg, what) {
    try {
        await page.waitForFunction(fn, {timeout: PATIENCE, polling: 20}, arg);
    } catch (err) {
        throw new Failure(what + ' did not happen within ' + PATIENCE + ' ms: ' +
                          JSON.stringify(await state(page)));
    }
}

// Waits for run `run` (1 for the first) to have drawn `frames` frames.
async function waitForFrames(page, run, frames) {
    await waitUntil(page, ([r, f]) => valdorin.runs === r && valdorin.state === 'running' &&
                    valdorin.ticks().length >= f, [run, frames],
                    `run ${run} drawing ${frames} frames`);
}

// Waits for the page to draw `n` more frames, or for its run to end: a key pressed before then
// has been taken, since the run looks at the keys on its way to each frame.
async function waitForMoreFrames(page, n, what) {
    const drawn = await page.evaluate(() => valdorin.frames);
    await waitUntil(page, ([d, k]) => valdorin.state !== 'running' || valdorin.frames >= d + k,
                    [drawn, n], what);
}

// The frame on the screen now, looked up among the headless frames: it must be one of them, and
// one the run's clock has reached.
// The hint, where it covers the picture, is left out of the comparison, and comes back as `hint`
// (null while the hint is gone).
async function checkShowsHeadless(page, frames, what) {
    const hint = await hintBox(page);
    const shot = readPng(Buffer.from(await page.screenshot({type: 'png'})));
    // The clock starts afresh after a stall (a loaded machine): its ticks add up over restarts.
    let lastTick = 0, before = 0;
    for (const [tick] of await page.evaluate(() => valdorin.ticks())) {
        if (tick < before)
            lastTick += before;
        before = tick;
    }
    lastTick += before;
    const best = matchFrame(blocksOf(shot, hint), frames);
    check(best.wrong === 0, `${what}: the screen is no frame of the headless run (the nearest, ` +
          `${best.k}, differs in ${best.wrong} pixels)`);
    // Tick t shows the frame after t - 1 frame passes; the screenshot is taken a little later.
    check(best.k <= lastTick + 2,
          `${what}: shows frame ${best.k}, the clock is at tick ${lastTick}`);
    return {k: best.k, hint, shot};
}

// The hint's box in the screenshot's pixels ([left, top, right, bottom), a pixel more each way for
// its rounded edges), or null while it is gone.
async function hintBox(page) {
    return page.evaluate(() => {
        const h = document.getElementById('hint');
        if (getComputedStyle(h).visibility === 'hidden')
            return null;
        const r = h.getBoundingClientRect(), k = window.devicePixelRatio;
        return [Math.floor(r.left * k) - 1, Math.floor(r.top * k) - 1, Math.ceil(r.right * k) + 1,
                Math.ceil(r.bottom * k) + 1];
    });
}

// Saves a screenshot for a person to look at, when VALDORIN_SHOTS names a folder.
async function keepShot(page, args, name) {
    const dir = process.env.VALDORIN_SHOTS;
    if (dir)
        await page.screenshot({path: path.join(dir, `${args.engine}-${name}.png`)});
}

async function textScreen(page) {
    await waitUntil(page, () => valdorin.state === 'text', null, 'the text screen');
    const s = await state(page);
    const lines = s.text;
    check(lines.length === 25 && lines.every((l) => l.length <= 80),
          'the text screen is not 25 lines of 80 columns: ' + JSON.stringify(s.text));
    const shown = await page.evaluate(() => {
        const t = document.getElementById('text'), c = document.getElementById('screen');
        return getComputedStyle(t).display !== 'none' && getComputedStyle(c).display === 'none' &&
            getComputedStyle(t).color;
    });
    check(shown === 'rgb(170, 170, 170)', 'the text screen is not shown in light grey: ' + shown);
    return lines;
}

// ---- The checks ---------------------------------------------------------------------------------

async function checkFrames(args) {
    const frames = headlessFrames(args, fs.readFileSync(args.resource));
    await withPage(args, async (page, {errors}) => {
        await waitForFrames(page, 1, 40);
        const {k} = await checkShowsHeadless(page, frames, 'opened from file://');
        check(k > 0, 'the screen still shows the title without stars');
        // A headless window never has the system's focus; within it, the page's body has.
        const focused = await page.evaluate(() => document.activeElement === document.body);
        check(focused, 'the page does not take the keyboard focus when it opens');
        // The favicon is inside the one file, so that no server is ever asked for one.
        const icon = await page.evaluate(async () => {
            const link = document.querySelector('link[rel~="icon"]');
            if (!link || !link.href.startsWith('data:image/png;base64,'))
                return link && link.href.slice(0, 40);
            const img = new Image();
            img.src = link.href;
            await img.decode();
            return [img.naturalWidth, img.naturalHeight];
        });
        check(Array.isArray(icon) && icon[0] > 0 && icon[0] === icon[1],
              'the favicon is no square PNG inside the page: ' + JSON.stringify(icon));

        // Any other size: the 4:3 area centred between black bars, scaled up by whole factors
        // first.
        for (const [w, h, area, canvas] of [[1000, 700, [33, 0, 933, 700], [960, 800]],
                                            [640, 900, [0, 210, 640, 480], [640, 600]]]) {
            await page.setViewport({width: w, height: h, deviceScaleFactor: 1});
            await waitUntil(page, (cw) => document.getElementById('screen').width === cw,
                            canvas[0], `the layout for ${w}x${h}`);
            const got = await page.evaluate(() => {
                const c = document.getElementById('screen'), r = c.getBoundingClientRect();
                return [[r.x, r.y, r.width, r.height], [c.width, c.height]];
            });
            check(JSON.stringify(got) === JSON.stringify([area, canvas]),
                  `at ${w}x${h}: picture at ${got[0]}, canvas ${got[1]}; ` +
                  `should be at ${area}, canvas ${canvas}`);
            const hint = await hintBox(page);
            const shot = readPng(Buffer.from(await page.screenshot({type: 'png'})));
            const [ax, ay, aw, ah] = area;
            for (let y = 0; y < h; y += 3) {
                for (let x = 0; x < w; x += 3) {
                    if (x >= ax && x < ax + aw && y >= ay && y < ay + ah || inBox(hint, x, y))
                        continue;
                    const i = (y * w + x) * shot.channels;
                    check(shot.pixels[i] + shot.pixels[i + 1] + shot.pixels[i + 2] === 0,
                          `at ${w}x${h}: the bar pixel ${x},${y} is not black`);
                }
            }
        }
        // Two device pixels to the CSS pixel: the picture is made for the device's pixels, so at
        // 800 x 600 it is as sharp as at 1600 x 1200 with one.
        await page.setViewport({width: 800, height: 600, deviceScaleFactor: 2});
        await waitUntil(page, () => document.getElementById('screen').width === 1600, null,
                        'the layout for 800x600 at two device pixels a pixel');
        await checkShowsHeadless(page, frames, 'at 800x600, two device pixels a pixel');
        check(errors.length === 0, 'the page reported errors: ' + errors.join('; '));
    });
}

async function checkPacing(args) {
    await withPage(args, async (page) => {
        await waitForFrames(page, 1, 10);
        await sleep(3000);
        const log = await page.evaluate(() => valdorin.ticks());
        // The clock starts afresh after a stall of over a quarter second (a machine too busy to
        // run the page): the longest stretch without a restart counts.
        const stretches = [[log[0]]];
        for (let i = 1; i < log.length; i++) {
            if (log[i][0] <= log[i - 1][0])
                stretches.push([]);
            stretches[stretches.length - 1].push(log[i]);
        }
        const steady = stretches.reduce((a, b) => (b.length > a.length ? b : a));
        const restarts = stretches.length - 1;
        check(steady.length >= 100, `only ${steady.length} frames in a row without a restart`);
        // The period is the slope of the frames' times over their ticks, fitted through all of
        // them, so that no one late frame decides it.
        const n = steady.length, mt = steady.reduce((a, [t]) => a + t, 0) / n;
        const mm = steady.reduce((a, [, m]) => a + m, 0) / n;
        const slope = steady.reduce((a, [t, m]) => a + (t - mt) * (m - mm), 0) /
                      steady.reduce((a, [t]) => a + (t - mt) * (t - mt), 0);
        const rate = 1000 / slope, ticks = steady[n - 1][0] - steady[0][0];
        check(Math.abs(rate / REFRESH_HZ - 1) <= 0.02,
              `frames come at ${rate.toFixed(3)} Hz, not ${REFRESH_HZ} Hz +- 2 %`);
        // How many were drawn depends on how busy the machine is: late ticks are skipped.
        console.log(`${rate.toFixed(3)} Hz, ${n - 1} of ${ticks} frames drawn, ` +
                    `${restarts} restarts of the clock`);
    });
}

// Keys as puppeteer names them: modifiers and lock keys alone never end the run; a character, an
// extended key or a tap does, and the text screen shows nothing printed.
const IGNORED = ['Shift', 'Control', 'Alt', 'Meta', 'CapsLock', 'NumLock', 'ScrollLock', 'AltGraph'];
const ENDING = ['a', ' ', 'Escape', 'Enter', 'ArrowUp', 'F1', 'F11', 'NumpadEnter', 'Numpad5',
                'Control+c', 'Shift+A', 'tap'];

// Presses `key`; false when the browser's driver has no way to send it (WebDriver BiDi knows no
// lock keys, AltGraph or the keypad's Enter), true once pressed.
async function press(page, key) {
    if (key === 'tap') {
        await page.touchscreen.tap(800, 600);
        return true;
    }
    const parts = key.split('+');
    try {
        for (const k of parts.slice(0, -1))
            await page.keyboard.down(k);
        await page.keyboard.press(parts[parts.length - 1]);
        for (const k of parts.slice(0, -1).reverse())
            await page.keyboard.up(k);
    } catch (err) {
        // Thrown as the driver's action is being made, before anything is sent.
        if (/^Unknown key/.test(err.message))
            return false;
        throw err;
    }
    return true;
}

// Counts the page's full-screen requests as the browser answers them, granted or refused.
async function countFullScreen(page) {
    await page.evaluate(() => {
        window.fullScreenAnswers = 0;
        for (const type of ['fullscreenchange', 'fullscreenerror'])
            document.addEventListener(type, () => window.fullScreenAnswers++);
    });
}

// Does `action` and waits for the page to have asked for full screen on or off (`on`). Chromium's
// headless window goes full screen; headless Firefox refuses every request (a fullscreenerror
// event), so there the page's asking is what can be checked.
async function expectFullScreen(page, args, on, what, action) {
    const before = await page.evaluate(() => window.fullScreenAnswers);
    await action();
    await waitUntil(page, (n) => window.fullScreenAnswers > n, before, what);
    if (args.engine === 'chromium')
        await waitUntil(page, (want) => (document.fullscreenElement !== null) === want, on, what);
}

async function checkKeys(args) {
    await withPage(args, async (page) => {
        await page.setViewport({width: 1600, height: 1200, deviceScaleFactor: 1, hasTouch: true});
        await waitForFrames(page, 1, 5);
        await countFullScreen(page);
        // A double click and Alt+Enter toggle full screen, and neither ends the run.
        await page.mouse.click(800, 600, {count: 1});
        await expectFullScreen(page, args, true, 'full screen on a double click',
                               () => page.mouse.click(800, 600, {count: 2}));
        await expectFullScreen(page, args, false, 'leaving full screen on Alt+Enter',
                               () => press(page, 'Alt+Enter'));
        await expectFullScreen(page, args, true, 'full screen on Alt+Enter',
                               () => press(page, 'Alt+Enter'));

        const unsent = [];
        for (const key of IGNORED)
            if (!await press(page, key))
                unsent.push(key);
        await waitForMoreFrames(page, 5, 'five frames after the keys that end nothing');
        const s = await state(page);
        check(s.state === 'running' && s.runs === 1, 'a modifier, a lock key, a double click ' +
              'or Alt+Enter ended the run');

        let run = 1;
        for (const key of ENDING) {
            await waitForFrames(page, run, 5);
            if (!await press(page, key)) {
                unsent.push(key);
                continue;
            }
            // A finger that ended the run is told to tap.
            const lines = await textScreen(page);
            check(lines[0] === (key === 'tap' ? TAP_AGAIN : RUN_AGAIN) &&
                  lines.slice(1).every((l) => l === ''),
                  `after ${key}: the text screen holds ${JSON.stringify(lines)}`);
            await page.keyboard.press('Enter');
            run++;
        }
        await waitForFrames(page, run, 5);
        if (unsent.length)
            console.log(`not sent, the driver has no such key: ${unsent.join(', ')}`);
    });
}

// Enter held at the text screen starts a run, and its repeats do not end that run, nor do those of
// a key held since before it began; a new press does.
async function checkHeldEnter(args) {
    await withPage(args, async (page) => {
        await waitForFrames(page, 1, 5);
        await page.keyboard.press('x');
        await textScreen(page);
        await page.keyboard.down('a');  // a character held: it does nothing at the text screen
        await page.keyboard.down('Enter');
        await waitForFrames(page, 2, 3);
        for (let i = 0; i < 15; i++) {
            await page.keyboard.down('Enter');  // the keyboard's auto-repeat
            await page.keyboard.down('a');
            await sleep(35);
        }
        await waitForMoreFrames(page, 5, 'five frames after the repeats');
        let s = await state(page);
        check(s.state === 'running' && s.runs === 2,
              'the held Enter (or a) ended the run it started: ' + JSON.stringify(s));
        await page.keyboard.up('Enter');
        await page.keyboard.down('Enter');  // a new press
        await textScreen(page);
        s = await state(page);
        check(s.runs === 2, 'a new press of Enter: ' + JSON.stringify(s));
        await page.keyboard.up('Enter');
        await page.keyboard.up('a');

        // A key pressed during the run ends it, even when it then repeats.
        await page.keyboard.press('Enter');
        await waitForFrames(page, 3, 3);
        await page.keyboard.down('b');
        await textScreen(page);
        await page.keyboard.down('b');
        await page.keyboard.up('b');
        s = await state(page);
        check(s.runs === 3 && s.state === 'text', 'b pressed during a run: ' + JSON.stringify(s));
    });
}

// The hint: there as the run starts, never drawn into the picture, gone after a few seconds, back
// when the mouse moves, gone at the text screen.
async function checkHint(args) {
    const frames = headlessFrames(args, fs.readFileSync(args.resource));
    await withPage(args, async (page, {errors}) => {
        await waitForFrames(page, 1, 5);
        const words = await page.evaluate(() => document.getElementById('hint').textContent);
        check(/ends the intro/.test(words) && /full screen/.test(words) &&
              /Drop a VALDORIN\.EXE/.test(words), 'the hint says ' + JSON.stringify(words));
        const shown = await checkShowsHeadless(page, frames, 'with the hint shown');
        check(shown.hint !== null, 'no hint as the run starts');
        await keepShot(page, args, 'hint');
        // Its letters are on the screen: light grey, brighter than any grey of the picture.
        let letters = 0;
        const [l, t, r, b] = shown.hint;
        for (let y = t; y < b; y++) {
            for (let x = l; x < r; x++) {
                const i = (y * shown.shot.width + x) * shown.shot.channels;
                const [cr, cg, cb] = shown.shot.pixels.subarray(i, i + 3);
                if (cr > 180 && cr === cg && cg === cb)
                    letters++;
            }
        }
        check(letters > 200, `the hint shows only ${letters} pixels of its letters`);

        await waitUntil(page, () => getComputedStyle(document.getElementById('hint'))
                        .visibility === 'hidden', null, 'the hint going');
        let after = await checkShowsHeadless(page, frames, 'after the hint went');
        check(after.k > shown.k, 'the picture stood still while the hint went');

        await page.mouse.move(400, 300);
        await page.mouse.move(420, 320);
        await waitUntil(page, () => getComputedStyle(document.getElementById('hint'))
                        .visibility === 'visible', null, 'the hint coming back on a mouse move');
        await checkShowsHeadless(page, frames, 'with the hint back');
        await waitUntil(page, () => getComputedStyle(document.getElementById('hint'))
                        .visibility === 'hidden', null, 'the hint going again');
        after = await checkShowsHeadless(page, frames, 'after the hint went again');

        // Shown, then the run ends: it goes with the picture, not after it.
        await page.mouse.move(500, 400);
        await page.keyboard.press('x');
        await textScreen(page);
        check(await hintBox(page) === null, 'the hint stays at the text screen');
        await page.mouse.move(600, 500);
        check(await hintBox(page) === null, 'a mouse move brings the hint to the text screen');
        check(errors.length === 0, 'the page reported errors: ' + errors.join('; '));
    });
}

async function checkRunAgain(args) {
    const frames = headlessFrames(args, fs.readFileSync(args.resource));
    await withPage(args, async (page) => {
        await waitForFrames(page, 1, 150);
        await page.keyboard.press('x');
        await textScreen(page);
        await page.mouse.click(800, 600);  // a click on the text screen
        await waitForFrames(page, 2, 1);
        const {k} = await checkShowsHeadless(page, frames, 'run again');
        check(k < 150, `run again shows frame ${k}: the first run went on instead of a new one`);
        await page.keyboard.press('x');
        await textScreen(page);
    });
}

// Drops a file named `name` holding `bytes` (or `size` zero bytes) onto the page.
async function drop(page, name, {bytes, size}) {
    await page.evaluate((name, b64, size) => {
        const data = b64 ? Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))
                         : new Uint8Array(size);
        const dt = new DataTransfer();
        dt.items.add(new File([data], name));
        document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: dt, bubbles: true,
                                                            cancelable: true}));
    }, name, bytes ? Buffer.from(bytes).toString('base64') : '', size || 0);
}

// The lines below what the program printed after a run on the dropped file `name` (null for the
// page's own), then `more`, as the text screen shows them: wrapped at spaces.
function droppedLines(name, ...more) {
    const lines = name === null ? [] : [`The dropped file "${name}" was VALDORIN.EXE for this run.`];
    return lines.concat(more, [RUN_AGAIN]);
}

// The line that says why the dropped file `name` was not run.
function notRun(name, why) {
    return `Not run: the dropped file "${name}" cannot be the intro's file: ${why}.`;
}

// What the program prints on the headless PC with `resource` as its VALDORIN.EXE, as lines.
function printed(args, resource) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'valdorin-web-printed-'));
    try {
        fs.writeFileSync(path.join(dir, 'VALDORIN.EXE'), resource);
        const out = childProcess.execFileSync(args.capture, ['--frames', '0'],
                                              {cwd: dir, timeout: 60000}).toString('latin1');
        return out ? out.replace(/\r?\n$/, '').split(/\r?\n/) : [];
    } finally {
        fs.rmSync(dir, {recursive: true, force: true});
    }
}

// Checks the text screen after a run: what the program printed, as it printed it, then a blank
// row (when it printed anything), then the lines `below`, wrapped at spaces within 80 columns.
function checkTextScreen(rows, top, below, what) {
    const at = top.length ? top.length + 1 : 0;
    const rest = rows.slice(at);
    const used = rest.findIndex((row, i) => row === '' && rest.slice(i).every((r) => r === ''));
    const wrapped = rest.slice(0, used < 0 ? rest.length : used);
    check(JSON.stringify(rows.slice(0, top.length)) === JSON.stringify(top) &&
          (!top.length || rows[top.length] === '') &&
          wrapped.join(' ') === below.join(' ') && wrapped.every((row) => !row.endsWith(' ')),
          `${what}: the text screen holds ${JSON.stringify(rows)}`);
}

async function checkDrop(args) {
    // A palette entry changed: still the intro's file, and colour 137, which the logo has, shows
    // red, so that the run shows what the dropped file holds.
    const whole = fs.readFileSync(args.resource);
    const red = Buffer.from(whole);
    red.set([63, 0, 0], 30976 + 7 + 3 * 137);
    const frames = headlessFrames(args, red);
    const wholeFrames = headlessFrames(args, whole);
    const size = (n) => `it is ${n.toLocaleString('en')} bytes, ` +
                        `not ${whole.length.toLocaleString('en')}`;
    await withPage(args, async (page, {dir}) => {
        // A file that cannot be the intro's, dropped during a run: the run ends as on a key, and
        // the text screen says why at once; nothing runs on it.
        await waitForFrames(page, 1, 5);
        await drop(page, 'wrong.exe', {size: 10});
        checkTextScreen(await textScreen(page), printed(args, whole),
                        droppedLines(null, notRun('wrong.exe', size(10))),
                        'after a 10-byte file dropped during a run');
        await sleep(500);
        let s = await state(page);
        check(s.state === 'text' && s.runs === 1, 'a run on the 10-byte file: ' +
              JSON.stringify(s));

        await drop(page, 'red.exe', {bytes: red});
        await waitForFrames(page, 2, 20);
        await checkShowsHeadless(page, frames, 'a dropped file with a colour changed');
        const shot = readPng(Buffer.from(await page.screenshot({type: 'png'})));
        check(matchFrame(blocksOf(shot, await hintBox(page)), wholeFrames).wrong > 0,
              'the changed file draws what the whole one draws: the test shows nothing');

        // Too large: refused in one line on the text screen, and the run ends as on a key. The
        // runs still read the changed file, which the text screen names.
        await drop(page, 'big.exe', {size: 1024 * 1024 + 1});
        checkTextScreen(await textScreen(page), printed(args, red), droppedLines(
            'red.exe', 'Not run: the dropped file "big.exe" is 1,048,577 bytes, more than 1 MiB.'),
                        'after a file of 1 MiB and a byte');

        // At the text screen, a dropped file that can be the intro's starts a run; one that
        // cannot (exactly 1 MiB is not too large, only wrong) is refused at once, and the runs
        // keep their file. What the program printed stays above the lines about the file.
        const cases = [
            ['exactly.exe', {size: 1024 * 1024}, size(1024 * 1024)],
            ['empty', {size: 0}, size(0)],
            ['short.exe', {bytes: whole.subarray(0, 30976)}, size(30976)],
            ['logo.png', {bytes: fs.readFileSync(path.join(__dirname, '../../resources/logo.png'))},
             null],
            ['Ünïcödé name, with spaces, that runs on well past the eightieth column of the ' +
             'screen.exe',
             {bytes: whole}, ''],
            ['VALDORIN.EXE', {bytes: whole}, ''],
        ];
        let runs = 2, resource = red, name = 'red.exe';
        for (const [dropped, content, why] of cases) {
            const bytes = content.bytes || Buffer.alloc(content.size);
            // One '?' for each letter beyond ASCII, as the text screen has no others.
            const shownName = Array.from(dropped, (c) => (/^[ -~]$/.test(c) ? c : '?')).join('');
            await drop(page, dropped, content);
            if (why === '') {
                await waitForFrames(page, ++runs, 3);
                await page.keyboard.press('x');
                resource = bytes;
                name = shownName;
                checkTextScreen(await textScreen(page), printed(args, resource),
                                droppedLines(name), `after a run on ${dropped}`);
            } else {
                const reason = notRun(shownName, why !== null ? why : size(bytes.length));
                await waitUntil(page, (line) => document.getElementById('text').textContent
                                .includes(line.slice(0, 40)), reason, `${dropped} refused`);
                checkTextScreen(await textScreen(page), printed(args, resource),
                                droppedLines(name, reason), `after ${dropped} was dropped`);
                s = await state(page);
                check(s.runs === runs, `${dropped} was run: ${JSON.stringify(s)}`);
                // A screen reader hears that the file was not run, not that a run has ended.
                if (args.engine === 'chromium') {
                    const find = (node) => (node.role === 'status' ? node : (node.children || [])
                        .map(find).find(Boolean));
                    const live = find(await page.accessibility.snapshot());
                    const first = live && live.children && live.children[0].name;
                    check(first === 'A dropped file was not run. The screen reads:',
                          `after ${dropped} the live region begins ${JSON.stringify(first)}`);
                }
            }
        }

        // A folder (Chromium alone lets a test drop a real one): refused, named as a folder, its
        // long name wrapped at a space rather than cut.
        if (args.engine === 'chromium') {
            const folder = path.join(dir, 'a folder whose name goes on and on, well past the ' +
                                     'eightieth column');
            fs.mkdirSync(folder);
            const data = {items: [], files: [folder], dragOperationsMask: 1};
            await page.mouse.dragEnter({x: 800, y: 600}, data);
            await page.mouse.dragOver({x: 800, y: 600}, data);
            await page.mouse.drop({x: 800, y: 600}, data);
            await waitUntil(page, () => document.getElementById('text').textContent
                            .includes('a folder, not a file'), null, 'the folder refused');
            checkTextScreen(await textScreen(page), printed(args, whole), droppedLines(
                'VALDORIN.EXE', `Not run: "${path.basename(folder)}" is a folder, not a file.`),
                            'after a folder');
        }
    });
}

// What the page shows as text: the body's, without its heading for screen readers, which is
// there for them alone.
async function shownText(page) {
    return page.evaluate(() => {
        const heading = document.querySelector('h1.unseen');
        if (heading)
            heading.hidden = true;
        const text = document.body.innerText.trim();
        if (heading)
            heading.hidden = false;
        return text;
    });
}

// The page's one line, and everything the page shows besides it.
async function failureLine(page) {
    await waitUntil(page, () => !['', 'VALDORIN is starting.'].includes(
        document.getElementById('status').textContent), null, 'a line saying why');
    return {
        line: await page.evaluate(() => document.getElementById('status').innerText),
        body: await shownText(page),
    };
}

// Whatever keeps the intro from starting, the page says so in one readable line.
async function checkStartFailures(args) {
    await withPage(args, async (page) => {
        const s = await failureLine(page);
        check(s.line === 'VALDORIN cannot run here: this browser does not run WebAssembly.' &&
              s.body === s.line, 'without WebAssembly the page says ' + JSON.stringify(s.body));
    }, {beforeLoad: (page) => page.evaluateOnNewDocument(() => { delete window.WebAssembly; })});

    // A damaged page: its wasm no longer starts with the magic number.
    const damaged = path.join(os.tmpdir(), `valdorin-damaged-${process.pid}.html`);
    const html = fs.readFileSync(args.page, 'latin1');
    check(html.includes(';base64,AGFzbQ'), 'the page holds no wasm to damage');
    fs.writeFileSync(damaged, html.replace(';base64,AGFzbQ', ';base64,AAAAAA'), 'latin1');
    try {
        await withPage({...args, page: damaged}, async (page) => {
            const s = await failureLine(page);
            check(s.line.startsWith('VALDORIN cannot run here: ') && !s.line.includes('\n') &&
                  s.body === s.line, 'with damaged wasm the page says ' + JSON.stringify(s.body));
        });
    } finally {
        fs.rmSync(damaged, {force: true});
    }

    await withPage(args, async (page) => {
        const body = await shownText(page);
        check(body ===
              'VALDORIN needs JavaScript, which this browser has switched off for the page.',
              'without JavaScript the page says ' + JSON.stringify(body));
    }, {javaScript: false});
}

// What a screen reader gets: the picture as an image with a text alternative, described by the
// hint; at the end of a run a live region with the text screen's lines, its empty rows left out.
// Chromium gives the whole accessibility tree; Firefox, over WebDriver BiDi, finds nodes by their
// role and accessible name, which is what is checked there.
async function checkScreenReader(args) {
    await withPage(args, async (page) => {
        await waitForFrames(page, 1, 5);
        const label = await page.evaluate(() => document.getElementById('screen')
                                          .getAttribute('aria-label'));
        check(/^VALDORIN: .*stars/.test(label), 'the picture is labelled ' + JSON.stringify(label));
        // Chromium calls the role "image", Firefox "img".
        const images = async () => (await page.$$(`::-p-aria([name="${label}"][role="img"])`))
            .concat(await page.$$(`::-p-aria([name="${label}"][role="image"])`)).length;
        check(await images() === 1, `${await images()} images named as the picture`);
        // A screen reader's landmark and heading keys find the page's main part and its name.
        const mains = (await page.$$('::-p-aria([role="main"])')).length;
        const headings = (await page.$$('::-p-aria([name="VALDORIN"][role="heading"])')).length;
        check(mains === 1 && headings === 1,
              `${mains} main landmarks and ${headings} headings named VALDORIN, not one each`);
        const find = (node, role) => (node.role === role ? node : (node.children || [])
            .map((n) => find(n, role)).find(Boolean));
        if (args.engine === 'chromium') {
            const tree = await page.accessibility.snapshot();
            const img = find(tree, 'image');
            check(img && img.name === label && /full screen/.test(img.description || ''),
                  'the picture in the accessibility tree: ' + JSON.stringify(tree));
        }

        await page.keyboard.press('x');
        const rows = await textScreen(page);
        const region = await page.$$('::-p-aria([name="Text screen"][role="status"])');
        check(region.length === 1, `${region.length} live regions named "Text screen"`);
        check(await images() === 0, 'the picture is still there for a screen reader at the text ' +
              'screen');
        if (args.engine === 'chromium') {
            const live = find(await page.accessibility.snapshot(), 'status');
            const said = (live.children || []).map((n) => n.name);
            const want = ['VALDORIN has ended. The screen reads:'].concat(rows.filter((r) => r));
            check(live.live === 'polite' && JSON.stringify(said) === JSON.stringify(want),
                  `the live region reads ${JSON.stringify(said)}, not ${JSON.stringify(want)}`);
        }
        await keepShot(page, args, 'text-screen');
    });
}

// A phone upright: 390 x 844 CSS pixels at three device pixels each, touch. The hint stays clear
// of the picture; the text screen's letters are at least 12 CSS pixels and its lines fit the
// width; pinch-zoom is not blocked; a tap ends a run and runs again; a double tap toggles full
// screen and does nothing else.
async function checkPhone(args) {
    await withPage(args, async (page) => {
        await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true,
                                isMobile: true});
        await waitForFrames(page, 1, 5);
        await countFullScreen(page);
        const boxes = await page.evaluate(() => [document.getElementById('screen'),
                                                 document.getElementById('hint')]
            .map((e) => e.getBoundingClientRect()).map((r) => [r.top, r.bottom, r.left, r.right]));
        const [picture, hint] = boxes;
        check(hint[0] >= picture[1] && hint[1] <= 844 && hint[2] >= 0 && hint[3] <= 390,
              `the hint (${hint}) is not below the picture (${picture}) on a phone`);
        await keepShot(page, args, 'phone-running');

        const pinch = await page.evaluate(() => [getComputedStyle(document.body).touchAction,
            document.querySelector('meta[name=viewport]').content]);
        check(pinch[0] !== 'none' && !/user-scalable=no|maximum-scale/.test(pinch[1]),
              'pinch-zoom is blocked: ' + JSON.stringify(pinch));

        const doubleTap = async () => {
            await page.touchscreen.tap(195, 300);
            await sleep(60);
            await page.touchscreen.tap(195, 300);
        };
        await expectFullScreen(page, args, true, 'full screen on a double tap', doubleTap);
        await sleep(DOUBLE_TAP_MS * 2);
        let s = await state(page);
        check(s.state === 'running' && s.runs === 1, 'a double tap ended the run: ' +
              JSON.stringify(s));
        await expectFullScreen(page, args, false, 'leaving full screen on a double tap',
                               doubleTap);
        await page.touchscreen.tap(195, 300);
        const rows = await textScreen(page);
        const text = await page.evaluate(() => {
            const t = document.getElementById('text');
            return {font: parseFloat(getComputedStyle(t).fontSize), scroll: t.scrollWidth,
                    width: t.clientWidth, right: t.getBoundingClientRect().right};
        });
        check(text.font >= 12 && text.scroll <= text.width && text.right <= 390,
              'the phone text screen: ' + JSON.stringify(text));
        check(rows[0] === TAP_AGAIN, 'the phone text screen holds ' + JSON.stringify(rows));
        await keepShot(page, args, 'phone-text');

        await expectFullScreen(page, args, true, 'full screen on a double tap at the text screen',
                               doubleTap);
        await sleep(DOUBLE_TAP_MS * 2);
        s = await state(page);
        check(s.state === 'text' && s.runs === 1,
              'a double tap at the text screen ran the intro again: ' + JSON.stringify(s));
        await page.touchscreen.tap(195, 300);
        await waitForFrames(page, 2, 3);
    });
}

// Browser zoom (Ctrl+Plus): the viewport keeps its device pixels, each CSS pixel covers more of
// them. The text screen's letters grow with each of the browser's steps, to twice their size at
// 200 %, and its lines stay within the viewport, which never scrolls.
async function checkZoom(args) {
    const W = 1280, H = 800;
    await withPage(args, async (page) => {
        await waitForFrames(page, 1, 5);
        await page.keyboard.press('x');
        await textScreen(page);
        const sizes = [];
        for (const zoom of [1, 1.25, 1.5, 2, 2.5, 3]) {
            const w = Math.round(W / zoom), h = Math.round(H / zoom);
            await page.setViewport({width: w, height: h, deviceScaleFactor: zoom});
            await waitUntil(page, ([w, k]) => window.innerWidth === w &&
                            window.devicePixelRatio === k, [w, zoom], `zoom ${zoom * 100} %`);
            await sleep(100);
            const text = await page.evaluate(() => {
                const t = document.getElementById('text'), r = t.getBoundingClientRect();
                const page = document.documentElement;
                return {font: parseFloat(getComputedStyle(t).fontSize), right: r.right,
                        scroll: t.scrollWidth, width: t.clientWidth, down: t.scrollHeight,
                        height: t.clientHeight, pageDown: page.scrollHeight,
                        pageHeight: page.clientHeight};
            });
            const device = text.font * zoom;
            check(text.right <= w + 0.5 && text.scroll <= text.width + 1,
                  `at ${zoom * 100} % the text screen leaves the viewport: ` +
                  JSON.stringify(text));
            check(text.down <= text.height + 1 && text.pageDown <= text.pageHeight + 1,
                  `at ${zoom * 100} % the text screen scrolls: ` + JSON.stringify(text));
            sizes.push(device);
            await keepShot(page, args, `zoom-${zoom * 100}`);
        }
        for (let i = 1; i < sizes.length; i++)
            check(sizes[i] > sizes[i - 1] * 1.1, 'the letters do not grow with the zoom: ' +
                  sizes.map((v) => v.toFixed(1)).join(', ') + ' device pixels');
        check(sizes[3] >= sizes[0] * 1.99 && sizes[3] <= sizes[0] * 2.01, 'at 200 % the letters are not twice their size: ' +
              sizes.map((v) => v.toFixed(1)).join(', ') + ' device pixels');
    });
}

// What the accessibility and markup checkers that a page's users run find: axe-core, every rule
// (WCAG 2.1 A and AA, best practices), at a desktop's and a phone's size, as the intro runs and at
// the text screen, and on its markup alone; html-validate's recommended rules on the page's file.
async function checkPeers(args) {
    const axe = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
    const violations = async (page, where) => {
        await page.evaluate(axe);
        const found = await page.evaluate(async () => {
            const r = await window.axe.run(document, {resultTypes: ['violations']});
            return r.violations.map((v) => `${v.id} (${v.nodes.map((n) => n.target).join(' ')})`);
        });
        check(found.length === 0, `axe-core ${where}: ${found.join('; ')}`);
    };
    // Its scripts stripped, the page is what its markup alone gives: the landmark and the heading
    // are there, not read into the full-screen canvas.
    const stripped = path.join(os.tmpdir(), `valdorin-stripped-${process.pid}.html`);
    fs.writeFileSync(stripped, fs.readFileSync(args.page, 'utf8')
        .replace(/<script\b[\s\S]*?<\/script>/gi, ''));
    try {
        await withPage({...args, page: stripped}, async (page) => {
            await violations(page, 'with its scripts stripped');
        });
    } finally {
        fs.rmSync(stripped, {force: true});
    }

    const sizes = [['desktop', {width: 1600, height: 1200, deviceScaleFactor: 1}],
                   ['phone', {width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true,
                              isMobile: true}]];
    for (const [name, viewport] of sizes) {
        await withPage(args, async (page) => {
            await page.setViewport(viewport);
            await waitForFrames(page, 1, 5);
            await violations(page, `on a ${name} as the intro runs`);
            await page.keyboard.press('x');
            await textScreen(page);
            await violations(page, `on a ${name} at the text screen`);
        });
    }

    const {HtmlValidate} = require('html-validate');
    const report = await new HtmlValidate({extends: ['html-validate:recommended']})
        .validateString(fs.readFileSync(args.page, 'utf8'), 'valdorin.html');
    const errors = report.results.flatMap((r) => r.messages)
        .map((m) => `${m.line}:${m.column} ${m.ruleId}: ${m.message}`);
    check(report.valid, 'html-validate: ' + errors.join('; '));
}

const CHECKS = {
    'frames': checkFrames, 'pacing': checkPacing, 'keys': checkKeys, 'held-enter': checkHeldEnter,
    'hint': checkHint, 'run-again': checkRunAgain, 'drop': checkDrop,
    'screen-reader': checkScreenReader, 'phone': checkPhone, 'start-failures': checkStartFailures,
    'zoom': checkZoom, 'peers': checkPeers,
};

function parse(argv) {
    const args = {check: argv[0], engine: 'chromium'};
    for (let i = 1; i + 1 < argv.length; i += 2) {
        const name = argv[i].replace(/^--/, '');
        args[name] = name === 'engine' ? argv[i + 1] : path.resolve(argv[i + 1]);
    }
    if (!CHECKS[args.check] || !ENGINES.includes(args.engine) || !args.page || !args.capture ||
        !args.resource) {
        console.error('usage: page_test.js ' + Object.keys(CHECKS).join('|') +
                      ' [--engine ' + ENGINES.join('|') + '] --page HTML --capture PATH' +
                      ' --resource PATH');
        process.exit(2);
    }
    return args;
}

async function main() {
    const args = parse(process.argv.slice(2));
    try {
        await CHECKS[args.check](args);
    } catch (err) {
        const why = err instanceof Failure ? err.message : err.stack;
        console.log(`FAIL ${args.engine} ${args.check}: ${why}`);
        process.exit(1);
    }
    console.log(`ok ${args.engine} ${args.check}`);
}

main();
