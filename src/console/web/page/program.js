// The program's start: Emscripten's module settings, which say a failure of
// the program on the page, and the page's first layout.

// Until the game draws, a failure is a failed load: said over the screen with
// what failed and a way to try again. From the disk the load fails as it
// must, and the page says why below the screen instead.
function failed(what) {
  const line = document.getElementById('nuv-loading');
  if (line.hidden || parts.offline.cannotLoad()) return false;
  line.textContent = `NUV could not load: ${what}. `;
  line.appendChild(document.createElement('button')).textContent = 'Try again';
  line.onclick = () => location.reload();
  return true;
}
// The program's own fetch of its WebAssembly fails as a promise that nothing waits on.
addEventListener('unhandledrejection', (event) => failed(`the program (${event.reason})`));

// While the WebAssembly arrives, the loading line says how much of it has:
// the program fetches it itself, so its response is read on its way through.
// A compressed response's length is not that of what reading it gives, and
// it goes through unread.
const fetchFromNetwork = globalThis.fetch;
globalThis.fetch = (...request) => fetchFromNetwork(...request).then((response) => {
  const total = Number(response.headers.get('Content-Length'));
  if (!/nuv\.wasm$/.test(response.url) || !total || response.headers.get('Content-Encoding') || !response.body) {
    return response;
  }
  const line = document.getElementById('nuv-loading');
  const reader = response.body.getReader();
  let arrived = 0;
  return new Response(new ReadableStream({
    async pull(stream) {
      const {done, value} = await reader.read();
      if (done) return stream.close();
      arrived += value.length;
      if (line.textContent.startsWith('Loading')) line.textContent = `Loading NUV\u2026 ${Math.floor(100 * arrived / total)} %`;
      stream.enqueue(value);
    },
  }), response);
});

globalThis.Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  onAbort: (what) => failed(what) || parts.offline.cannotLoad() || parts.notices.say(`NUV stopped: ${what}`),
};

// A file of the page that does not arrive (its element is the target, and
// the event reaches the window only on its way down); else a fault of the
// program's own, should one happen, is said on the page too.
addEventListener('error', (event) => (event.target.src ? failed(event.target.src) :
                                      parts.offline.cannotLoad() || parts.notices.say(`NUV stopped: ${event.message}`)), true);

parts.layout.fit();
