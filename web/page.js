// page.js - the page around the intro: the canvas the picture goes to, the display clock's timer,
// keys and taps, full screen, a hint of what to do, the text screen after a run (on a phone too,
// and for screen readers), dropped files, and a readable line whenever the intro cannot start.
//
// The picture: the wasm side sends each changed frame as 320 x 200 RGBA pixels. They go to a
// canvas of that size off the page, which is drawn, nearest, onto the page's canvas at whole
// multiples of it (the smallest that cover the 4:3 area); the browser then scales that canvas
// smoothly to the area itself. So every frame pixel keeps the same size on the screen, and the
// edges between them stay sharp at any size. At 1600 x 1200 the two steps are 5 x 6 and nothing.

var Page = (function () {
    var FRAME_W = 0, FRAME_H = 0;  // the mode's frame, as the wasm side has it
    var MAX_FILE = 1024 * 1024;
    var RUN_AGAIN = 'Press Enter, or click or tap, to run VALDORIN again.';
    var TAP_AGAIN = 'Tap to run VALDORIN again.';  // where the pointer is a finger
    var LOG_LENGTH = 1 << 15;  // tick log entries kept for a run: over seven minutes
    var HINT_MS = 4000;        // how long the hint stays after a run starts or the pointer moves
    var DOUBLE_TAP_MS = 300;   // a second tap within this is a double tap, not two taps
    var MIN_LETTER_PX = 12;    // below this the text screen leaves the 4:3 area and wraps instead
    var SETTLE_MS = 250;       // a layout unchanged this long is where the next change is judged

    var screen = document.getElementById('screen');
    var text = document.getElementById('text');
    var hint = document.getElementById('hint');
    var status = document.getElementById('status');
    var frame = document.createElement('canvas');
    var frameContext = frame.getContext('2d');
    var screenContext = screen.getContext('2d');

    var state = 'starting';  // then 'running' and 'text' by turns, or 'failed' for good
    var presses = [];        // this run's key presses the driver has not taken yet
    var ended = false;       // a tap or a dropped file has ended this run, as a key does
    var pressOnText = false; // the pointer went down on the text screen: its click runs again
    var lastPointer = '';    // the kind of the last pointer that went down: mouse, touch or pen
    var lastInput = '';      // that kind, or 'key' when a key was pressed since
    var tapTimer = 0;        // a tap waiting to see whether a second one makes it a double tap
    var hintTimer = 0;
    var dropped = null;      // the bytes of a dropped file, to be the next run's VALDORIN.EXE
    var resource = null;     // the bytes of the file each run reads once one was dropped
    var resourceName = '';   // its name; '' for the built-in file
    var droppedName = '';
    var image = null;        // the program's memory as loaded: each run starts from it, as DOS
                             // loads a program afresh for each run
    var notice = '';         // a line for the text screen: why a dropped file was not taken
    var pixels = null;       // an ImageData over the wasm side's pixels
    var area = null;         // the layout in device pixels: x, y, w, h, then the prescale
    var frames = 0, runs = 0, log = [];
    // The browser's zoom, as far as a page can tell it. Zooming changes the device pixels a CSS
    // pixel covers and keeps the viewport's size in device pixels; another screen (or a phone's
    // emulation) changes both, and is no zoom, nor is a resize, which keeps the ratio. A browser
    // may report one zoom in two halves, the ratio and the size, in either order: a half-made
    // layout is never what the next is judged against.
    var layout = null;       // the last whole layout: {ratio, w, h, zoom}, w and h device pixels
    var beforeResize = null; // the layout a resize replaced, while that may be a zoom's first half
    var resizeTimer = 0, screenTimer = 0;

    status.textContent = 'VALDORIN is starting.';

    // ---- Failures -------------------------------------------------------------------------------

    function fail(why) {
        if (state === 'failed')
            return;  // the first reason is the one worth reading
        state = 'failed';
        hideHint(true);
        screen.style.display = text.style.display = 'none';
        status.style.display = 'block';
        status.textContent = 'VALDORIN cannot run here: ' + why;
    }
    window.addEventListener('error', function (e) {
        fail(e.message || 'the page\'s script failed.');
    });
    window.addEventListener('unhandledrejection', function (e) {
        fail(String(e.reason && e.reason.message || e.reason));
    });
    if (typeof WebAssembly !== 'object')
        fail('this browser does not run WebAssembly.');

    // ---- Layout ---------------------------------------------------------------------------------

    function fit() {
        if (state === 'failed' || state === 'starting')
            return;
        var ratio = window.devicePixelRatio || 1;
        var w = Math.max(1, Math.round(window.innerWidth * ratio));
        var h = Math.max(1, Math.round(window.innerHeight * ratio));
        var zoom = zoomOf(ratio, w, h);
        var at = Module._valdorin_layout(w, h) >> 2;
        area = Array.prototype.slice.call(HEAP32, at, at + 6);
        screen.style.left = area[0] / ratio + 'px';
        screen.style.top = area[1] / ratio + 'px';
        screen.style.width = area[2] / ratio + 'px';
        screen.style.height = area[3] / ratio + 'px';
        if (screen.width !== FRAME_W * area[4] || screen.height !== FRAME_H * area[5]) {
            screen.width = FRAME_W * area[4];
            screen.height = FRAME_H * area[5];
            draw();
        }
        fitText(ratio, zoom);
    }

    // The zoom of a layout of `ratio` device pixels a CSS pixel and w x h device pixels.
    function zoomOf(ratio, w, h) {
        var slack = Math.max(2, Math.ceil(ratio));  // the viewport is whole CSS pixels
        function sameSize(l) {
            return l && Math.abs(w - l.w) <= slack && Math.abs(h - l.h) <= slack;
        }
        if (!layout)
            layout = {ratio: ratio, w: w, h: h, zoom: 1};
        if (ratio === layout.ratio) {  // a resize, or nothing new
            if (!sameSize(layout)) {
                clearTimeout(screenTimer);
                clearTimeout(resizeTimer);
                beforeResize = layout;
                resizeTimer = setTimeout(function () { beforeResize = null; }, SETTLE_MS);
                layout = {ratio: ratio, w: w, h: h, zoom: layout.zoom};
            }
            return layout.zoom;
        }
        // A new ratio at the size of the layout (or of the one a resize just replaced) is a zoom.
        var from = sameSize(layout) ? layout : sameSize(beforeResize) ? beforeResize : null;
        clearTimeout(screenTimer);
        if (from) {
            layout = {ratio: ratio, w: w, h: h, zoom: from.zoom * ratio / from.ratio};
            beforeResize = null;
            return layout.zoom;
        }
        // Another screen, or a zoom's first half: the zoom stays, and becomes the layout's only
        // once nothing more has come.
        var screen = {ratio: ratio, w: w, h: h, zoom: layout.zoom};
        screenTimer = setTimeout(function () { layout = screen; }, SETTLE_MS);
        return layout.zoom;
    }

    // 25 lines of 80 columns filling the 4:3 area, as the text mode fills the monitor. Where that
    // makes the letters too small to read (a phone upright), the lines fill the viewport's width at
    // a readable size instead, wrapped at spaces where they do not fit. Zoomed in (Ctrl+Plus), the
    // letters grow with the zoom as any page's text does, and the lines wrap as they must: the
    // viewport, in CSS pixels, shrinks by as much as the zoom grows, and letters that only filled
    // it would stay the size they were. Wrapped, the rows below the last that holds text are left
    // out, so that what was printed fits the viewport as long as it can.
    function fitText(ratio, browserZoom) {
        var lineHeight = area[3] / ratio / 25;
        var zoom = Math.max(1, browserZoom);
        var letters = lineHeight * 0.85 * zoom;
        var narrow = lineHeight * 0.85 < MIN_LETTER_PX || zoom > 1.01;
        text.classList.toggle('narrow', narrow);
        text.style.transform = 'none';
        if (narrow) {
            text.style.left = text.style.top = text.style.width = text.style.height = '';
            text.style.lineHeight = '';
            text.style.fontSize = zoom > 1.01 && letters > MIN_LETTER_PX ? letters + 'px' : '';
            return;
        }
        text.style.left = area[0] / ratio + 'px';
        text.style.top = area[1] / ratio + 'px';
        text.style.height = area[3] / ratio + 'px';
        text.style.fontSize = lineHeight * 0.85 + 'px';
        text.style.lineHeight = lineHeight + 'px';
        text.style.width = 'auto';
        var probe = document.createElement('span');
        probe.textContent = '0'.repeat(80);
        text.appendChild(probe);
        var natural = probe.getBoundingClientRect().width;
        text.removeChild(probe);
        text.style.width = natural + 'px';
        if (natural > 0)
            text.style.transform = 'scaleX(' + area[2] / ratio / natural + ')';
    }

    function draw() {
        screenContext.imageSmoothingEnabled = false;
        screenContext.drawImage(frame, 0, 0, screen.width, screen.height);
    }

    window.addEventListener('resize', fit);
    // A new ratio of device pixels to CSS pixels need not come with a resize: the zoom's second
    // half may come alone.
    function watchRatio() {
        var ratio = window.matchMedia &&
                    window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
        if (ratio && ratio.addEventListener)
            ratio.addEventListener('change', function () {
                fit();
                watchRatio();
            }, {once: true});
    }
    watchRatio();

    // ---- The hint -------------------------------------------------------------------------------

    // What a visitor can do, shown as a run starts and whenever the mouse moves, then gone: over
    // the picture (a page element, never drawn into it), out of the way of whoever watches.
    function showHint() {
        if (state !== 'running')
            return;
        var touch = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
        hint.textContent = touch ? 'Tap to end the intro. Double tap: full screen.'
                                 : 'Any key ends the intro. Alt+Enter or a double click: full ' +
                                   'screen. Drop a VALDORIN.EXE here to run it.';
        hint.classList.remove('gone');
        clearTimeout(hintTimer);
        hintTimer = setTimeout(hideHint, HINT_MS);
    }

    // It fades when its time is up, and goes at once (`now`) when the picture does.
    function hideHint(now) {
        clearTimeout(hintTimer);
        hint.classList.toggle('now', now === true);
        hint.classList.add('gone');
    }

    window.addEventListener('pointermove', function (e) {
        if (e.pointerType !== 'touch')
            showHint();
    });

    // ---- Full screen ----------------------------------------------------------------------------

    function toggleFullScreen() {
        var request = document.fullscreenElement
            ? document.exitFullscreen && document.exitFullscreen()
            : document.documentElement.requestFullscreen &&
              document.documentElement.requestFullscreen();
        if (request && request.catch)
            request.catch(function () {});  // refused (no user gesture, or not allowed): no change
    }

    // ---- Keys and taps --------------------------------------------------------------------------

    // During a run every press goes to the driver as it is (nextInput), which judges it by the
    // window's rule at its next keyboard poll (keys::judge): which presses end the run, that a
    // repeat never does (a key still held from before the run began, such as the Enter that
    // started it), Alt+Enter (or AltGr+Enter) for full screen, which it asks of the page. The
    // browser forces one decision at the event itself, whether it does its own work with the key,
    // and the page takes the least it can: during a run it keeps every key but its own chords
    // (Ctrl, Meta) and the F-keys, whatever the driver then makes of them. At the text screen the
    // driver is not running, and Enter runs the intro again.
    window.addEventListener('keydown', function (e) {
        lastInput = 'key';
        if (state === 'running') {
            presses.push([e.code, e.altKey || e.getModifierState('AltGraph'), e.repeat,
                          Array.from(e.key).length === 1]);
            if (!e.ctrlKey && !e.metaKey && !/^F\d/.test(e.key))
                e.preventDefault();
        } else if (state === 'text' && e.key === 'Enter' && !e.altKey && !e.repeat) {
            e.preventDefault();
            start();
        }
    });

    // A tap is a key (a phone has no keyboard), and at the text screen it runs the intro again; a
    // double tap toggles full screen and does nothing else, so a tap waits a moment to see whether
    // a second follows. A mouse button is not a key, so a double click can toggle full screen; a
    // click that began on the text screen runs the intro again.
    window.addEventListener('pointerdown', function (e) {
        lastPointer = lastInput = e.pointerType;
        pressOnText = state === 'text' && e.pointerType !== 'touch';
    });
    window.addEventListener('pointerup', function (e) {
        if (e.pointerType !== 'touch' || !e.isPrimary)
            return;
        if (tapTimer) {
            clearTimeout(tapTimer);
            tapTimer = 0;
            toggleFullScreen();
            return;
        }
        tapTimer = setTimeout(function () {
            tapTimer = 0;
            if (state === 'running')
                ended = true;
            else if (state === 'text')
                start();
        }, DOUBLE_TAP_MS);
    });
    window.addEventListener('pointercancel', function () {
        clearTimeout(tapTimer);  // the browser took the touch over: a pinch or a scroll
        tapTimer = 0;
    });
    window.addEventListener('click', function () {
        if (state === 'text' && pressOnText)
            start();
        pressOnText = false;
    });
    window.addEventListener('dblclick', function (e) {
        e.preventDefault();
        if (lastPointer !== 'touch')
            toggleFullScreen();
    });

    // ---- Dropped files --------------------------------------------------------------------------

    window.addEventListener('dragover', function (e) {
        e.preventDefault();
        e.dataTransfer.dropEffect = 'copy';
    });
    window.addEventListener('drop', function (e) {
        e.preventDefault();
        var file = e.dataTransfer.files[0];
        if (!file || state === 'failed' || state === 'starting')
            return;
        var name = quoted(file.name);
        var item = e.dataTransfer.items && e.dataTransfer.items[0];
        var entry = item && item.webkitGetAsEntry && item.webkitGetAsEntry();
        if (entry && entry.isDirectory) {
            refuse('Not run: ' + name + ' is a folder, not a file.');
            return;
        }
        if (file.size > MAX_FILE) {
            refuse('Not run: the dropped file ' + name + ' is ' + file.size.toLocaleString('en') +
                   ' bytes, more than 1 MiB.');
            return;
        }
        file.arrayBuffer().then(function (bytes) {
            dropped = new Uint8Array(bytes);
            droppedName = file.name;
            notice = '';
            if (state === 'running')
                ended = true;  // this run ends, and the next one starts with the file
            else if (state === 'text')
                start();
        }, function (err) {
            refuse('Not run: the dropped file ' + name + ' cannot be read (' + err.message + ').');
        });
    });

    // A file's name in quotes, as the text screen can show it: a '?' for each letter beyond ASCII.
    function quoted(name) {
        return '"' + Array.from(name, function (c) { return /^[ -~]$/.test(c) ? c : '?'; })
            .join('') + '"';
    }

    // The reason goes on the text screen: a run in progress ends as on a key.
    function refuse(why) {
        notice = why;
        if (state === 'running')
            ended = true;
        else if (state === 'text')
            showText(true);
    }

    // ---- Runs -----------------------------------------------------------------------------------

    function start() {
        HEAPU8.set(image);
        if (dropped !== null) {
            // A file that cannot be the intro's would only show a black screen: it is not run,
            // and the reason is on the text screen at once. The runs keep the file they had.
            HEAPU8.set(dropped, Module._valdorin_resource(dropped.length));
            var unfit = ccall('valdorin_resource_unfit', 'string', [], []);
            if (unfit) {
                notice = 'Not run: the dropped file ' + quoted(droppedName) +
                         ' cannot be the intro\'s file: ' + unfit + '.';
                dropped = null;
                showText(true);
                return;
            }
            resource = dropped;
            resourceName = droppedName;
            dropped = null;
            HEAPU8.set(image);
        }
        if (resource)
            HEAPU8.set(resource, Module._valdorin_resource(resource.length));
        state = 'running';
        presses = [];
        ended = false;
        notice = '';
        runs++;
        log = [];
        frameContext.fillStyle = '#000';
        frameContext.fillRect(0, 0, FRAME_W, FRAME_H);
        status.style.display = 'none';
        text.replaceChildren();  // emptied, so that the next text screen is announced afresh
        screen.style.display = 'block';
        fit();
        draw();
        showHint();
        ccall('valdorin_run', 'number', [], [], {async: true}).then(function () {
            if (state !== 'running')
                return;
            if (dropped)
                start();
            else
                showText();
        }, function (err) {
            fail('the intro stopped (' + (err && err.message || err) + ').');
        });
    }

    // The PC's text screen, below what the program printed: which dropped file the run read, why
    // a dropped file was not taken, how to run again. Its rows go into a live region, so that a
    // screen reader says the run has ended (or that a dropped file was not run, `refused`) and
    // reads them; the empty rows are left out of what it reads.
    function showText(refused) {
        state = 'text';
        hideHint(true);
        var footer = [];
        if (resourceName)
            footer.push('The dropped file ' + quoted(resourceName) +
                        ' was VALDORIN.EXE for this run.');
        if (notice)
            footer.push(notice);
        // A finger was the last thing used, or nothing was and the screen is a touch screen.
        var touch = lastInput === 'touch' || lastInput === '' && window.matchMedia &&
                    window.matchMedia('(pointer: coarse)').matches;
        footer.push(touch ? TAP_AGAIN : RUN_AGAIN);
        var rows = ccall('valdorin_text_screen', 'string', ['string'], [footer.join('\n')]);
        var said = document.createElement('p');
        said.className = 'unseen';
        said.textContent = refused ? 'A dropped file was not run. The screen reads:'
                                   : 'VALDORIN has ended. The screen reads:';
        var children = [said];
        var blankAfter = rows.replace(/\n*$/, '').split('\n').length;  // rows from here on are blank
        rows.split('\n').forEach(function (row, i) {
            var line = document.createElement('div');
            line.textContent = row;
            if (!row)
                line.setAttribute('aria-hidden', 'true');
            if (i >= blankAfter)
                line.className = 'below';
            children.push(line);
        });
        screen.style.display = 'none';
        text.replaceChildren.apply(text, children);
        fit();
    }

    Module.onRuntimeInitialized = function () {
        if (state === 'failed')
            return;
        state = 'text';  // so that the layout applies
        frame.width = FRAME_W = Module._valdorin_frame_width();
        frame.height = FRAME_H = Module._valdorin_frame_height();
        image = HEAPU8.slice();
        window.focus();
        document.body.focus();
        start();
    };
    Module.onAbort = function (what) {
        fail('the intro could not start (' + what + ').');
    };

    // A read-only view for tests: how many frames were drawn and runs started, what the page shows,
    // and this run's tick log (the clock's tick and performance.now() of each frame drawn).
    Object.defineProperty(window, 'valdorin', {
        value: Object.freeze({
            get frames() { return frames; },
            get runs() { return runs; },
            get state() { return state; },
            ticks: function () { return log.slice(); },
        }),
    });

    // ---- Calls from the wasm side (glue.cpp) ----------------------------------------------------

    var channel = new MessageChannel();
    var wakers = [];
    channel.port1.onmessage = function () {
        wakers.shift()();
    };

    return {
        waitUntil: function (ms) {
            return new Promise(function (resolve) {
                function check() {
                    var left = ms - performance.now();
                    if (left > 0) {
                        // Timers count whole milliseconds and never fire early: round up.
                        setTimeout(check, Math.ceil(left));
                    } else {
                        resolve();
                    }
                }
                if (ms - performance.now() > 0) {
                    check();
                } else {
                    // Late: let the page handle its events all the same, without a timer's delay.
                    wakers.push(resolve);
                    channel.port2.postMessage(0);
                }
            });
        },
        // Only the rectangles that changed are drawn onto the page's canvas: a star frame changes
        // a few hundred pixels, and the browser then has that much to bring to the screen.
        present: function (bytes, runs, tick, ms) {
            if (!pixels || pixels.data.buffer !== bytes.buffer ||
                pixels.data.byteOffset !== bytes.byteOffset)
                pixels = new ImageData(new Uint8ClampedArray(bytes.buffer, bytes.byteOffset,
                                                             bytes.length), FRAME_W, FRAME_H);
            frameContext.putImageData(pixels, 0, 0);
            var kx = screen.width / FRAME_W, ky = screen.height / FRAME_H;
            screenContext.imageSmoothingEnabled = false;
            for (var i = 0; i < runs.length; i += 4)
                screenContext.drawImage(frame, runs[i], runs[i + 1], runs[i + 2], runs[i + 3],
                                        runs[i] * kx, runs[i + 1] * ky, runs[i + 2] * kx,
                                        runs[i + 3] * ky);
            frames++;
            if (tick <= 0)
                return;  // a mode set or the display switched on, not a tick of the clock
            if (log.length === LOG_LENGTH)
                log.shift();
            log.push([tick, ms]);
        },
        presentBlack: function () {
            frameContext.fillStyle = '#000';
            frameContext.fillRect(0, 0, FRAME_W, FRAME_H);
            draw();
        },
        // The next of this run's inputs for the driver (page.h): 1 and a press written into the
        // wasm's memory, 2 once the run has ended otherwise, 0 for nothing.
        nextInput: function (code, size, flags) {
            if (presses.length) {
                var press = presses.shift();
                stringToUTF8(press[0], code, size);
                HEAPU8.set([press[1], press[2], press[3]], flags);
                return 1;
            }
            return ended ? 2 : 0;
        },
        toggleFullScreen: toggleFullScreen,
    };
})();
