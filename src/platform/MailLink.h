#pragma once

#include <QUrl>
#include <optional>

// A mailto address as it may go to the mail client, or none when it may not go at all. Its own
// addresses must be plain addresses (name@host, several joined by commas) once percent-decoded:
// a client that decodes them before it reads the fields takes an encoded "?", "&" or "=" in them
// for the start of a field ("a@b%3Fattach=/etc/passwd" attaches the file). Of its fields only
// those that fill in a message are kept: to, cc and bcc holding plain addresses, subject and body.
// Any other is dropped, above all the attachment fields some clients honour, which would let a
// link in outside content attach a local file. Other addresses are returned as they are.
std::optional<QUrl> mailLinkToOpen(const QUrl& url);
