// How the tests start each browser: headless, and reaching nothing but the
// loopback address, where the page is served. Each flag or pref says what it
// stops; loopback_test.mjs traces a run to see that nothing else is reached.

// Chromium honours only the last --disable-features, and playwright puts its
// own list first: ours repeats that list (playwright-core 1.61.1's) so that
// none of it is lost. browser_test.mjs checks that it still holds it all.
const kPlaywrightDisabledFeatures = [
  'AvoidUnnecessaryBeforeUnloadCheckSync', 'BoundaryEventDispatchTracksNodeRemoval', 'DestroyProfileOnBrowserClose',
  'DialMediaRouteProvider', 'GlobalMediaControls', 'HttpsUpgrades', 'LensOverlay', 'MediaRouter', 'PaintHolding',
  'ThirdPartyStoragePartitioning', 'Translate', 'AutoDeElevate', 'RenderDocument', 'OptimizationHints',
  'msForceBrowserSignIn', 'msEdgeUpdateLaunchServicesPreferredVersion',
];

const kDisabledFeatures = [
  ...kPlaywrightDisabledFeatures,
  // The form field predictions fetched from the vendor's autofill server.
  'AutofillServerCommunication',
  // The clock check against the vendor's time server.
  'NetworkTimeServiceQuerying',
  // The built-in DNS client, and with it DNS over HTTPS: names, were any
  // left to look up, would go to the system's resolver.
  'AsyncDns',
];

// Playwright adds its own switches before these: no background networking,
// no component updates, no phishing model, no extensions, no default-browser
// check, no crash reports, no sync.
export const kChromiumFlags = [
  '--headless', '--disable-gpu',
  // Nothing over QUIC.
  '--disable-quic',
  // No first-run tasks.
  '--no-first-run',
  // No variations seed, promotions or safe browsing lists.
  '--disable-background-networking',
  // No component update checks in the background.
  '--disable-component-update',
  // No sync with an account.
  '--disable-sync',
  // No reports of failed requests to the vendor.
  '--disable-domain-reliability',
  // No hyperlink auditing pings.
  '--no-pings',
  // The page is at an address and needs no host name, so every name is left
  // unresolved: this stops, with their lookups, the requests that no switch
  // turns off (the listing of the profile's accounts at start-up, and a
  // component's on-demand update check).
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
  `--disable-features=${kDisabledFeatures.join(',')}`,
];

// Firefox's prefs on top of puppeteer's and of those its remote agent sets
// for tests (which already stop safe browsing, the captive portal and
// connectivity checks, telemetry uploads and the add-on updates).
export const kFirefoxPrefs = {
  // Remote settings (block lists, certificate data, search and feature
  // configuration) from a server that is no server. A release build takes
  // this pref only with MOZ_REMOTE_SETTINGS_DEVTOOLS set (kFirefoxEnv).
  'services.settings.server': 'data:,#remote-settings-dummy/v1',
  'security.remote_settings.crlite_filters.enabled': false,
  'security.remote_settings.intermediates.enabled': false,
  // DNS over HTTPS off, by choice.
  'network.trr.mode': 5,
  // No captive portal or connectivity checks.
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  // No DNS or link prefetch, no connections opened ahead of a click.
  'network.dns.disablePrefetch': true,
  'network.prefetch-next': false,
  'network.predictor.enabled': false,
  // No telemetry, health report or usage pings.
  'toolkit.telemetry.unified': false,
  'toolkit.telemetry.archive.enabled': false,
  'toolkit.telemetry.server': 'data:,',
  'datareporting.healthreport.uploadEnabled': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'datareporting.usage.uploadEnabled': false,
  // No studies, experiments or messages.
  'app.normandy.enabled': false,
  'app.normandy.api_url': '',
  'app.shield.optoutstudies.enabled': false,
  'messaging-system.rsexperimentloader.enabled': false,
  // No region or geolocation lookups.
  'browser.region.network.url': '',
  'browser.region.update.enabled': false,
  'geo.provider.network.url': '',
  // No safe browsing lists.
  'browser.safebrowsing.malware.enabled': false,
  'browser.safebrowsing.phishing.enabled': false,
  'browser.safebrowsing.downloads.enabled': false,
  'browser.safebrowsing.provider.google4.updateURL': '',
  'browser.safebrowsing.provider.mozilla.updateURL': '',
  // No add-on, system add-on or media plugin updates.
  'extensions.update.enabled': false,
  'extensions.systemAddon.update.enabled': false,
  'extensions.getAddons.cache.enabled': false,
  'media.gmp-manager.updateEnabled': false,
  // No push service connection.
  'dom.push.connection.enabled': false,
  // No accounts, so no sync.
  'identity.fxaccounts.enabled': false,
  // No update checks, welcome page or default-browser check.
  'app.update.disabledForTesting': true,
  'app.update.auto': false,
  'browser.aboutwelcome.enabled': false,
  'datareporting.policy.firstRunURL': '',
  'browser.shell.checkDefaultBrowser': false,
};

// Lets a release build take services.settings.server from the prefs.
export const kFirefoxEnv = { MOZ_REMOTE_SETTINGS_DEVTOOLS: '1' };
