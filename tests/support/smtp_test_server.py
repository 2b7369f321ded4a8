#!/usr/bin/python3
"""A local SMTP submission server for the mail tests (aiosmtpd).

  smtp_test_server.py make-certs DIR
      writes ca.pem, server.pem and server.key (signed by that CA, for localhost and 127.0.0.1)
      and other-ca.pem (an authority that signed nothing of this server) into DIR.
  smtp_test_server.py serve --maildir DIR [--cert PEM --key KEY] [--user U]
      listens on a free port of 127.0.0.1, prints "PORT <n>" once ready and serves until its
      standard input closes. With a certificate STARTTLS is offered and required before AUTH
      and MAIL; with --user AUTH is required and checked against the password in the
      SMTP_TEST_PASSWORD environment variable. Every message is written to the maildir as
      N.eml (the bytes received) and N.json (envelope, TLS, login, the decoded subject and
      body, and any attachments in hex); every AUTH attempt appends a line "mechanism user ok|denied tls|plain" to auth.log.
"""
import argparse
import asyncio
import email
import email.policy
import json
import logging
import os
import socket
import ssl
import subprocess
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def make_certs(folder):
    os.makedirs(folder, exist_ok=True)

    def run(*args):
        subprocess.run(["openssl", *args], check=True, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Keelhart test CA")
    run("req", "-x509", *ec, "-keyout", "other-ca.key", "-out", "other-ca.pem", "-days", "2",
        "-subj", "/CN=Unrelated test CA")
    run("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost")
    with open(os.path.join(folder, "server.ext"), "w") as f:
        f.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "server.pem", "-days", "2", "-extfile", "server.ext")


class Mailbox:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        raw = envelope.original_content or envelope.content
        with open(base + ".eml.tmp", "wb") as f:
            f.write(raw)
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        attachments = []
        if msg.is_multipart():
            text = msg.get_body(preferencelist=("plain",))
            body = text.get_content() if text is not None else ""
            for part in msg.iter_attachments():
                data = part.get_payload(decode=True) or b""
                attachments.append({"filename": part.get_filename(), "content_type": part.get_content_type(),
                                    "size": len(data), "hex": data.hex()})
        else:
            body = msg.get_content()
        info = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": session.ssl is not None,
            "login": session.auth_data if session.authenticated else None,
            "subject": str(msg["subject"]),
            "body": body,
            "attachments": attachments,
            "headers": [k for k in msg.keys()],
            "content_type": msg.get_content_type(),
            "charset": msg.get_content_charset(),
            "transfer_encoding": msg["content-transfer-encoding"],
            "defects": [type(d).__name__ for d in msg.defects],
        }
        with open(base + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(info, f, ensure_ascii=False)
        os.rename(base + ".eml.tmp", base + ".eml")
        os.rename(base + ".json.tmp", base + ".json")
        return "250 Message accepted"


def serve(args):
    # Refused handshakes are what several tests are about: keep their tracebacks off the output.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    warnings.simplefilter("ignore")
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    tls = None
    if args.cert:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(args.cert, args.key)
    password = os.environ.get("SMTP_TEST_PASSWORD", "")
    auth_log = os.path.join(args.maildir, "auth.log")

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == args.user
              and auth_data.password.decode() == password)
        user = auth_data.login.decode() if isinstance(auth_data, LoginPassword) else "?"
        with open(auth_log, "a") as f:
            f.write("%s %s %s %s\n" % (mechanism, user, "ok" if ok else "denied", "tls" if session.ssl else "plain"))
        # A refusal that is not "handled" makes the server answer 535 itself.
        return AuthResult(success=ok, handled=False, auth_data=user if ok else None)

    handler = Mailbox(args.maildir)

    def factory():
        kw = dict(hostname="localhost", loop=loop, tls_context=tls, require_starttls=tls is not None)
        if args.user:
            kw.update(authenticator=authenticator, auth_required=True, auth_require_tls=tls is not None)
        return SMTP(handler, **kw)

    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", 0))
    server = loop.run_until_complete(loop.create_server(factory, sock=sock))
    print("PORT %d" % sock.getsockname()[1], flush=True)

    # The test holds the other end of standard input: when it ends, for whatever reason, so does
    # the server.
    def stdin_closed():
        if not sys.stdin.buffer.read1(4096):
            loop.stop()

    loop.add_reader(sys.stdin.fileno(), stdin_closed)
    try:
        loop.run_forever()
    finally:
        server.close()


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="command", required=True)
    c = sub.add_parser("make-certs")
    c.add_argument("folder")
    s = sub.add_parser("serve")
    s.add_argument("--maildir", required=True)
    s.add_argument("--cert")
    s.add_argument("--key")
    s.add_argument("--user")
    a = p.parse_args()
    if a.command == "make-certs":
        make_certs(a.folder)
    else:
        serve(a)


if __name__ == "__main__":
    main()
