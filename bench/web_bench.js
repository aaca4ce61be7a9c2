#!/usr/bin/env node
// web_bench.js - the page's cost in headless Chromium and Firefox: the CPU time of every browser
// process over a stretch of the intro, beside the same for a bare page that commits a 320 x 200
// canvas on every 70.086 Hz tick (bench/web_floor.html, the browser's floor for this work), and
// the pacing from each page's own tick log.
//
// usage: node web_bench.js --page build/web/valdorin.html [--seconds 20] [--size 1600x1200]
//        [--engines chromium,firefox]
// (NODE_PATH must reach puppeteer-core; bench/web_bench.sh sets everything up.)
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {pathToFileURL} = require('url');
const {launch, ENGINES} = require('../tests/web/browser.js');

const REFRESH_HZ = 70.086;
const WARM_UP = 3000;  // ms before measuring: start-up and compilation are not the run
const GOAL = 1.25;     // the intro may cost this many times the floor
const CLOCK_TICK = 1000 / 100;  // ms per unit of /proc's CPU times (USER_HZ is 100 on Linux)

function parse(argv) {
    const o = {seconds: 20, width: 1600, height: 1200, engines: ENGINES};
    for (let i = 0; i < argv.length; i += 2) {
        const [name, value] = [argv[i], argv[i + 1]];
        if (name === '--page') {
            o.page = path.resolve(value);
        } else if (name === '--seconds' && Number(value) > 0) {
            o.seconds = Number(value);
        } else if (name === '--size' && /^\d+x\d+$/.test(value)) {
            [o.width, o.height] = value.split('x').map(Number);
        } else if (name === '--engines' && value &&
                   value.split(',').every((e) => ENGINES.includes(e))) {
            o.engines = value.split(',');
        } else {
            o.page = null;
            break;
        }
    }
    if (!o.page) {
        console.error('usage: web_bench.js --page HTML [--seconds S] [--size WxH] ' +
                      `[--engines ${ENGINES.join(',')}]`);
        process.exit(2);
    }
    return o;
}

// CPU time (ms, user and system) of `root` and every process below it, by pid.
function treeTimes(root) {
    const parent = new Map(), times = new Map();
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry))
            continue;
        let stat;
        try {
            stat = fs.readFileSync(`/proc/${entry}/stat`, 'latin1');
        } catch (err) {
            continue;  // gone meanwhile
        }
        // The command name may hold spaces and brackets: the fields follow its last ')'.
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        parent.set(Number(entry), Number(fields[1]));
        times.set(Number(entry), (Number(fields[11]) + Number(fields[12])) * CLOCK_TICK);
    }
    const inTree = (pid) => {
        for (let p = pid; p > 1; p = parent.get(p))
            if (p === root)
                return true;
        return false;
    };
    const out = new Map();
    for (const [pid, t] of times)
        if (inTree(pid))
            out.set(pid, t);
    return out;
}

// Mean period, and the 99th percentile of how far each frame drawn lies from the clock's line
// through its stretch, from a tick log of [tick, ms] pairs. The clock starts afresh after a stall
// (ticks counting from 1 again): each stretch between restarts has a line of its own.
function pacing(log) {
    const stretches = [[]];
    for (let i = 0; i < log.length; i++) {
        if (i > 0 && log[i][0] <= log[i - 1][0])
            stretches.push([]);
        stretches[stretches.length - 1].push(log[i]);
    }
    let ticks = 0, ms = 0;
    const deviations = [];
    for (const s of stretches) {
        ticks += s[s.length - 1][0] - s[0][0];
        ms += s[s.length - 1][1] - s[0][1];
        const offsets = s.map(([t, m]) => m - t * 1000 / REFRESH_HZ).sort((a, b) => a - b);
        const middle = offsets[offsets.length >> 1];
        deviations.push(...offsets.map((d) => Math.abs(d - middle)));
    }
    deviations.sort((a, b) => a - b);
    return {period: ms / ticks, p99: deviations[Math.floor(deviations.length * 0.99)],
            drawn: log.length, ticks: ticks + stretches.length, restarts: stretches.length - 1};
}

async function measure(engine, url, o) {
    const {browser, page} = await launch({engine, width: o.width, height: o.height});
    try {
        await page.goto(url);
        await new Promise((resolve) => setTimeout(resolve, WARM_UP));
        const pid = browser.process().pid;
        const before = treeTimes(pid), startMs = await page.evaluate(() => performance.now());
        const wallStart = process.hrtime.bigint();
        await new Promise((resolve) => setTimeout(resolve, o.seconds * 1000));
        const after = treeTimes(pid);
        const wall = Number(process.hrtime.bigint() - wallStart) / 1e6;
        const log = (await page.evaluate(() => valdorin.ticks())).filter(([, ms]) => ms >= startMs);
        let cpu = 0;
        for (const [p, t] of after)
            cpu += t - (before.get(p) || 0);
        return {cpu: cpu / wall * 100, processes: after.size, ...pacing(log)};
    } finally {
        await browser.close();
    }
}

async function main() {
    const o = parse(process.argv.slice(2));
    // The page alone in a folder of its own, opened as a person opens it.
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'valdorin-web-bench-'));
    try {
        fs.copyFileSync(o.page, path.join(dir, 'valdorin.html'));
        const url = (file) => pathToFileURL(file).href;  // escapes what a path may hold: # ? %
        const rows = [];
        for (const engine of o.engines) {
            rows.push([engine, 'intro',
                       await measure(engine, url(path.join(dir, 'valdorin.html')), o)]);
            rows.push([engine, 'floor',
                       await measure(engine, url(path.join(__dirname, 'web_floor.html')), o)]);
        }
        const ideal = (1000 / REFRESH_HZ).toFixed(3);
        console.log(`browser CPU over ${o.seconds} s at ${o.width}x${o.height}, in % of one core; ` +
                    `pacing from each page's tick log (ideal period ${ideal} ms)`);
        console.log('browser    page    CPU %   processes   mean period ms   p99 deviation ms' +
                    '   drawn / ticks   clock restarts');
        for (const [engine, name, r] of rows) {
            const columns = [r.cpu.toFixed(1).padStart(6), String(r.processes).padStart(9),
                             r.period.toFixed(4).padStart(14), r.p99.toFixed(2).padStart(16),
                             `${r.drawn} / ${r.ticks}`.padStart(13), String(r.restarts).padStart(14)];
            console.log(engine.padEnd(10) + ' ' + name.padEnd(6) + ' ' + columns.join('   '));
        }
        for (let i = 0; i < rows.length; i += 2) {
            const ratio = rows[i][2].cpu / rows[i + 1][2].cpu;
            console.log(`${rows[i][0]}: intro / floor ${ratio.toFixed(2)} (goal: at most ${GOAL})`);
        }
    } finally {
        fs.rmSync(dir, {recursive: true, force: true});
    }
}

main().catch((err) => {
    console.error(err);
    process.exit(1);
});
