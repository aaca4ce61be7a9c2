#!/usr/bin/env node
// page_test.js - the web page in headless Chromium: what it shows beside the headless PC, its pace,
// which keys end it, the text screen, running again, dropped files, and a browser without wasm.
//
// usage: node page_test.js CHECK --page valdorin.html --capture valdorin-capture --resource EXE
// CHECK is one of the names in CHECKS. The page is copied alone into an empty folder and opened
// from there through file://, as a person would open it.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {launch, ENGINES} = require('./browser.js');
const {readPng} = require('./png.js');

const FRAME_W = 320, FRAME_H = 200, FRAME_BYTES = FRAME_W * FRAME_H;
const REFRESH_HZ = 70.086;
const CAPTURED = 900;  // frames of the headless run a screenshot is looked up among
const PATIENCE = 15000;  // ms for the page to reach a state it should reach at once
const RUN_AGAIN = 'Press Enter, or click or tap, to run VALDORIN again.';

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

// The screenshot read back as 320 x 200 colours, each frame pixel a block of 5 x 6 screen pixels
// that must all be the same; throws at the first block that is not.
function blocksOf(shot) {
    check(shot.width === FRAME_W * 5 && shot.height === FRAME_H * 6,
          'screenshot is ' + shot.width + 'x' + shot.height + ', not 1600x1200');
    const n = shot.channels, colours = new Int32Array(FRAME_BYTES);
    for (let y = 0; y < FRAME_H; y++) {
        for (let x = 0; x < FRAME_W; x++) {
            const at = (sx, sy) => {
                const i = (sy * shot.width + sx) * n;
                return shot.pixels[i] << 16 | shot.pixels[i + 1] << 8 | shot.pixels[i + 2];
            };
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
            if (rgb[frame[i]] !== colours[i])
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
async function withPage(args, body, {beforeLoad, width = 1600, height = 1200} = {}) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'valdorin-web-'));
    const {browser, page} = await launch({engine: args.engine, width, height});
    const errors = [];
    try {
        const file = path.join(dir, 'valdorin.html');
        fs.copyFileSync(args.page, file);
        page.on('pageerror', (err) => errors.push(err.message));
        if (beforeLoad)
            await beforeLoad(page);
        await page.goto('file://' + file);
        await body(page, {errors});
    } finally {
        await browser.close();
        fs.rmSync(dir, {recursive: true, force: true});
    }
}

async function state(page) {
    return page.evaluate(() => ({
        state: valdorin.state, frames: valdorin.frames, runs: valdorin.runs,
        text: document.getElementById('text').textContent,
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

// The frame on the screen now, looked up among the headless frames: it must be one of them, and
// one the run's clock has reached.
async function checkShowsHeadless(page, frames, what) {
    const shot = readPng(Buffer.from(await page.screenshot({type: 'png'})));
    const lastTick = (await page.evaluate(() => valdorin.ticks().slice(-1)[0]))[0];
    const best = matchFrame(blocksOf(shot), frames);
    check(best.wrong === 0, `${what}: the screen is no frame of the headless run (the nearest, ` +
          `${best.k}, differs in ${best.wrong} pixels)`);
    // Tick t shows the frame after t - 1 frame passes; the screenshot is taken a little later.
    check(best.k <= lastTick + 2,
          `${what}: shows frame ${best.k}, the clock is at tick ${lastTick}`);
    return best.k;
}

async function textScreen(page) {
    await waitUntil(page, () => valdorin.state === 'text', null, 'the text screen');
    const s = await state(page);
    const lines = s.text.split('\n');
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
        const k = await checkShowsHeadless(page, frames, 'opened from file://');
        check(k > 0, 'the screen still shows the title without stars');
        // A headless window never has the system's focus; within it, the page's body has.
        const focused = await page.evaluate(() => document.activeElement === document.body);
        check(focused, 'the page does not take the keyboard focus when it opens');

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
            const shot = readPng(Buffer.from(await page.screenshot({type: 'png'})));
            const [ax, ay, aw, ah] = area;
            for (let y = 0; y < h; y += 3) {
                for (let x = 0; x < w; x += 3) {
                    if (x >= ax && x < ax + aw && y >= ay && y < ay + ah)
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
const IGNORED = ['Shift', 'Control', 'Alt', 'Meta', 'CapsLock', 'NumLock', 'ScrollLock', 'AltGraph',
                 'F11'];
const ENDING = ['a', 'Space', 'Escape', 'Enter', 'ArrowUp', 'F1', 'NumpadEnter', 'Numpad5',
                'Control+c', 'Shift+A', 'tap'];

async function press(page, key) {
    if (key === 'tap')
        return page.touchscreen.tap(800, 600);
    const parts = key.split('+');
    for (const k of parts.slice(0, -1))
        await page.keyboard.down(k);
    await page.keyboard.press(parts[parts.length - 1]);
    for (const k of parts.slice(0, -1).reverse())
        await page.keyboard.up(k);
}

async function checkKeys(args) {
    await withPage(args, async (page) => {
        await page.setViewport({width: 1600, height: 1200, deviceScaleFactor: 1, hasTouch: true});
        await waitForFrames(page, 1, 5);
        // A double click and Alt+Enter toggle full screen, and neither ends the run.
        await page.mouse.click(800, 600, {clickCount: 1});
        await page.mouse.click(800, 600, {clickCount: 2});
        await waitUntil(page, () => document.fullscreenElement !== null, null, 'full screen');
        await press(page, 'Alt+Enter');
        await waitUntil(page, () => document.fullscreenElement === null, null,
                        'leaving full screen');
        await press(page, 'Alt+Enter');
        await waitUntil(page, () => document.fullscreenElement !== null, null,
                        'full screen on Alt+Enter');

        for (const key of IGNORED)
            await press(page, key);
        await sleep(500);
        const s = await state(page);
        check(s.state === 'running', 'a modifier, a lock key, F11, a double click or Alt+Enter ' +
              'ended the run');

        for (let i = 0; i < ENDING.length; i++) {
            await waitForFrames(page, i + 1, 5);
            await press(page, ENDING[i]);
            const lines = await textScreen(page);
            check(lines[0] === RUN_AGAIN && lines.slice(1).every((l) => l === ''),
                  `after ${ENDING[i]}: the text screen holds ${JSON.stringify(lines)}`);
            await page.keyboard.press('Enter');
        }
        await waitForFrames(page, ENDING.length + 1, 5);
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
        const k = await checkShowsHeadless(page, frames, 'run again');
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

async function checkDrop(args) {
    // Cut inside the palette: the pictures are whole, and colour 137, which the logo has, reads as
    // black like every colour after it.
    const short = fs.readFileSync(args.resource).subarray(0, 30976 + 7 + 3 * 137);
    const frames = headlessFrames(args, short);
    const whole = headlessFrames(args, fs.readFileSync(args.resource));
    await withPage(args, async (page) => {
        await waitForFrames(page, 1, 5);
        await drop(page, 'short.exe', {bytes: short});
        await waitForFrames(page, 2, 20);
        await checkShowsHeadless(page, frames, 'a dropped short file');
        const shot = readPng(Buffer.from(await page.screenshot({type: 'png'})));
        check(matchFrame(blocksOf(shot), whole).wrong > 0,
              'the short file draws what the whole one draws: the test shows nothing');

        // Too large: refused in one line on the text screen, and the run ends as on a key.
        await drop(page, 'big.exe', {size: 1024 * 1024 + 1});
        const lines = await textScreen(page);
        check(lines[0] === 'Not run: the dropped file is 1,048,577 bytes, more than 1 MiB.' &&
              lines[1] === RUN_AGAIN && lines.slice(2).every((l) => l === ''),
              'after a file of 1 MiB and a byte: ' + JSON.stringify(lines));

        // At the text screen, a dropped file (exactly 1 MiB is not too large) starts a run.
        await drop(page, 'exactly.exe', {size: 1024 * 1024});
        await waitForFrames(page, 3, 5);
    });
}

// The page's one line, and everything the page shows besides it.
async function failureLine(page) {
    await waitUntil(page, () => !['', 'VALDORIN is starting.'].includes(
        document.getElementById('status').textContent), null, 'a line saying why');
    return page.evaluate(() => ({
        line: document.getElementById('status').innerText,
        body: document.body.innerText.trim(),
    }));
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
        const body = await page.evaluate(() => document.body.innerText.trim());
        check(body ===
              'VALDORIN needs JavaScript, which this browser has switched off for the page.',
              'without JavaScript the page says ' + JSON.stringify(body));
    }, {beforeLoad: (page) => page.setJavaScriptEnabled(false)});
}

const CHECKS = {
    'frames': checkFrames, 'pacing': checkPacing, 'keys': checkKeys, 'run-again': checkRunAgain,
    'drop': checkDrop, 'start-failures': checkStartFailures,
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
        console.log(`FAIL ${args.engine} ${args.check}: ${err instanceof Failure ? err.message : err.stack}`);
        process.exit(1);
    }
    console.log(`ok ${args.engine} ${args.check}`);
}

main();
