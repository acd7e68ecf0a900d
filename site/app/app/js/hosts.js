// The companion host sits beside the site host under the same domain
// (app.tavrine.example and media.tavrine.example).
export const companionOrigin = `${location.protocol}//${location.hostname.replace(/^[^.]+/, 'media')}`;
