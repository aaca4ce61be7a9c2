// browser.js - starts the browsers the page is tested and measured in, headless: Debian's
// Chromium over the DevTools protocol and Debian's Firefox ESR over WebDriver BiDi. Every flag a
// browser starts with is here.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const ENGINES = ['chromium', 'firefox'];
const EXECUTABLES = {
    chromium: process.env.VALDORIN_CHROMIUM || '/usr/bin/chromium',
    firefox: process.env.VALDORIN_FIREFOX || '/usr/bin/firefox-esr',
};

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

async function launchChromium(width, height, extraFlags) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'valdorin-chromium-'));
    const args = FLAGS.concat([`--user-data-dir=${profile}`, `--window-size=${width},${height}`],
                              extraFlags);
    if (process.getuid && process.getuid() === 0)
        args.push('--no-sandbox');
    let browser;
    try {
        browser = await puppeteer.launch({
            executablePath: EXECUTABLES.chromium,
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

// Puppeteer makes Firefox's profile itself, with its preferences against updates, telemetry and
// first-run pages, and removes it on close.
async function launchFirefox(width, height, javaScript) {
    return puppeteer.launch({
        browser: 'firefox',
        executablePath: EXECUTABLES.firefox,
        headless: true,
        args: [`--width=${width}`, `--height=${height}`],
        extraPrefsFirefox: javaScript ? {} : {'javascript.enabled': false},
        defaultViewport: {width, height, deviceScaleFactor: 1},
        timeout: 60000,
    });
}

// Starts `engine` with a fresh profile, and returns it with its first page, whose viewport is
// `width` x `height` CSS pixels at one device pixel each; with `javaScript` false, pages run no
// script of their own (Firefox switches it off for the whole browser, as BiDi has no call for it).
// close() stops the browser and removes the profile.
async function launch({engine = 'chromium', width = 1600, height = 1200, extraFlags = [],
                       javaScript = true} = {}) {
    if (!ENGINES.includes(engine))
        throw new Error(`no browser engine "${engine}": one of ${ENGINES.join(', ')}`);
    const browser = engine === 'firefox' ? await launchFirefox(width, height, javaScript)
                                         : await launchChromium(width, height, extraFlags);
    try {
        const page = (await browser.pages())[0] || await browser.newPage();
        // Firefox's first page does not take the default viewport on its own.
        await page.setViewport({width, height, deviceScaleFactor: 1});
        if (!javaScript && engine === 'chromium')
            await page.setJavaScriptEnabled(false);
        return {browser, page};
    } catch (err) {
        await browser.close();
        throw err;
    }
}

module.exports = {launch, ENGINES, EXECUTABLES, FLAGS};
