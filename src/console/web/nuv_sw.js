// NUV's service worker: keeps the page's files in a cache named for this
// build, so that the page loads and plays with no network. The build writes
// the cache's name (from the files' contents) and the list of files.
//
// A file is fetched from the network first, with the browser's own cache
// asked to check it again, and the copy kept; only when the network fails is
// the kept copy served. So a new build's files are served at the first reload
// after it is put up, and a page loaded once plays offline.
const CACHE = 'nuv-@NUV_OFFLINE_VERSION@';
const FILES = [@NUV_OFFLINE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((file) => new Request(file, {cache: 'no-cache'}))))
                      .then(() => self.skipWaiting()));
});

// The caches of other builds are dropped once this one is in charge.
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((name) => name.startsWith('nuv-') && name !== CACHE)
                                                       .map((name) => caches.delete(name))))
                      .then(() => self.clients.claim()));
});

// Only the page's own files: a recording named in the address, or anything
// else of the site, goes to the network as without this worker.
function isPageFile(url) {
  if (url.origin !== location.origin) return false;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return false;
  return FILES.includes(url.pathname.slice(scope.pathname.length) || './');
}

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || !isPageFile(url)) return;
  const key = new URL(url.pathname, url).href;
  event.respondWith(fetch(event.request, {cache: 'no-cache'})
                        .then((response) => {
                          if (!response.ok) throw new Error(`${response.status}`);
                          const kept = response.clone();
                          event.waitUntil(caches.open(CACHE).then((cache) => cache.put(key, kept)));
                          return response;
                        })
                        .catch(() => caches.open(CACHE).then((cache) => cache.match(key)).then((kept) => kept || Response.error())));
});
