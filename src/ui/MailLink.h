#pragma once

#include <QUrl>

// A mailto address as it goes to the mail client: its addresses and the fields that only fill in
// a message (to, cc, bcc, subject, body). Any other field is dropped, above all the attachment
// fields some clients honour, which would let a link in outside content attach a local file.
// Other addresses are returned as they are.
QUrl withOnlyMessageFields(const QUrl& url);
