// The page's service worker: it keeps every file of one release, so that the
// page works offline after its first visit. web/ship.py writes in the release
// and its files; a new release is a new worker with a new cache, which
// replaces the old one once it has everything.
'use strict';

const RELEASE = @RELEASE@;
const FILES = @FILES@;
// Caches are per origin: the folder's address keeps two copies of the page
// on one server (and other pages' caches) apart.
const PREFIX = 'orventila ' + self.registration.scope + ' ';
const CACHE = PREFIX + RELEASE;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith(PREFIX) && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page itself from the network while there is one, so that a new release
// shows at once; the release's own files from the cache, as they never change.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(() => caches.open(CACHE).then((cache) => cache.match('index.html'))));
    return;
  }
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(request)).then((hit) => hit || fetch(request)));
});
