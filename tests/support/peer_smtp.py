#!/usr/bin/env python3
"""SMTP peer with a login, and the reader of the peers' mailboxes.

Serving (aiosmtpd, Debian's python3-aiosmtpd): listens on 127.0.0.1:--port,
stores every message in the Maildir --maildir and accepts AUTH PLAIN/LOGIN
only for --user/--password, over plain SMTP or, with --tlscert/--tlskey,
after STARTTLS. Prints "pronto" once it listens; stops when its standard
input closes or after --lifetime seconds.

Reading (--read MAILDIR): prints the messages of the Maildir, oldest first,
as one JSON list: envelope sender and recipients, the decoded headers in
order, and the leaf parts (content type, charset, file name, decoded text or
size).
"""
import argparse
import email
import email.header
import email.policy
import json
import logging
import os
import ssl
import sys
import threading
import warnings


def read(maildir):
    folder = os.path.join(maildir, "new")
    names = sorted(os.listdir(folder), key=lambda n: os.path.getmtime(os.path.join(folder, n))) \
        if os.path.isdir(folder) else []
    out = []
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            raw = f.read()
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        # Header values decoded word by word, blanks kept as sent.
        plain = email.message_from_bytes(raw)
        headers = [[k, str(email.header.make_header(email.header.decode_header(v)))] for k, v in plain.items()]
        parts = []
        for part in msg.walk():
            if part.is_multipart():
                continue
            entry = {"type": part.get_content_type(), "charset": part.get_content_charset() or "",
                     "filename": part.get_filename() or "",
                     "transfer": part.get("Content-Transfer-Encoding", "")}
            payload = part.get_payload(decode=True) or b""
            entry["size"] = len(payload)
            if part.get_content_maintype() == "text":
                entry["text"] = payload.decode(part.get_content_charset() or "utf-8", "replace")
            parts.append(entry)
        out.append({
            "mailfrom": str(msg.get("X-MailFrom", "")),
            "rcptto": [r.strip() for r in str(msg.get("X-RcptTo", "")).split(",") if r.strip()],
            "headers": headers,
            "content_type": msg.get_content_type(),
            "parts": parts,
        })
    print(json.dumps(out))


def serve(opts):
    # A login over plain SMTP is one of the cases under test: the library's
    # warnings about it would only clutter the test output.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    from aiosmtpd.controller import Controller
    from aiosmtpd.handlers import Mailbox
    from aiosmtpd.smtp import AuthResult, LoginPassword

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and \
            auth_data.login == opts.user.encode() and auth_data.password == opts.password.encode()
        return AuthResult(success=ok, handled=False)

    kwargs = dict(authenticator=authenticator, auth_required=True, auth_require_tls=False)
    if opts.tlscert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(opts.tlscert, opts.tlskey)
        kwargs.update(tls_context=ctx, require_starttls=True)
    controller = Controller(Mailbox(opts.maildir), hostname="127.0.0.1", port=opts.port, **kwargs)
    controller.start()
    killer = threading.Timer(opts.lifetime, lambda: os._exit(0))
    killer.daemon = True
    killer.start()
    print("pronto", flush=True)
    sys.stdin.read()
    os._exit(0)


def main():
    args = argparse.ArgumentParser()
    args.add_argument("--read")
    args.add_argument("--port", type=int)
    args.add_argument("--maildir")
    args.add_argument("--user", default="")
    args.add_argument("--password", default="")
    args.add_argument("--tlscert")
    args.add_argument("--tlskey")
    args.add_argument("--lifetime", type=float, default=120.0)
    opts = args.parse_args()
    if opts.read:
        read(opts.read)
    else:
        serve(opts)


if __name__ == "__main__":
    main()
