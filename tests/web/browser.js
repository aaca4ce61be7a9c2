// browser.js - starts Debian's headless Chromium for the page's tests and benchmark: every flag
// the browser starts with is here.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const CHROMIUM = process.env.VALDORIN_CHROMIUM || '/usr/bin/chromium';

// Without the flags that stop background networking, Chromium's start-up reaches out to the
// network for updates, sync and field trials; where there is no network it waits on those.
// As root, its sandbox cannot start.
const FLAGS = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--no-default-browser-check',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-extensions',
    '--mute-audio',
    '--hide-scrollbars',
];

// Starts a browser with a fresh profile, whose pages have a viewport of `width` x `height` CSS
// pixels at one device pixel each. close() stops it and removes the profile.
async function launch({width = 1600, height = 1200, extraFlags = []} = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'valdorin-chromium-'));
    const args = FLAGS.concat([`--user-data-dir=${profile}`, `--window-size=${width},${height}`],
                              extraFlags);
    if (process.getuid && process.getuid() === 0)
        args.push('--no-sandbox');
    let browser;
    try {
        browser = await puppeteer.launch({
            executablePath: CHROMIUM,
            headless: true,
            ignoreDefaultArgs: true,
            args: args.concat(['--remote-debugging-pipe', 'about:blank']),
            pipe: true,
            defaultViewport: {width, height, deviceScaleFactor: 1},
            timeout: 60000,
        });
    } catch (err) {
        fs.rmSync(profile, {recursive: true, force: true});
        throw err;
    }
    const close = browser.close.bind(browser);
    browser.close = async () => {
        try {
            await close();
        } finally {
            fs.rmSync(profile, {recursive: true, force: true});
        }
    };
    return browser;
}

module.exports = {launch, FLAGS, CHROMIUM};
