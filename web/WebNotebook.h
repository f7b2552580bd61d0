// The lab notebook in the page: its lines for the page's panel, the
// announcements for the page's live region, a tube's graph as pixels, the
// exports, and a recording's replay driven by the page's clock.
#pragma once

class WebHost;

// Ties the lab window's notebook to the page (after the host's Run).
void StartWebNotebook(WebHost& host);
