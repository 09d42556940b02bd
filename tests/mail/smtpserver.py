#!/usr/bin/python3
"""A real SMTP server on 127.0.0.1 for the mail tests.

Listens on a free port and prints "PORT <n>" on its first line of output. Appends one JSON
line per event to --out:
  {"kind": "session", "commands": [...], "auth": [...logins tried...]}
      when a connection ends (commands in the order they came: EHLO, STARTTLS, AUTH, ...)
  {"kind": "message", "mail_from": ..., "rcpt_tos": [...], "tls": bool, "login": ...,
   "headers": [[name, decoded value], ...], "subject", "from", "to", "cc" (decoded),
   "body": text, "attachments": [{"filename", "ctname", "type", "size", "sha256"}]}

Options: --starttls CERT KEY offers STARTTLS with that certificate; --tls CERT KEY speaks
TLS from the start (with --port, e.g. 465; "PORT 0" is printed when that port cannot be
bound); --refuse ADDR answers
550 to that recipient; --silent accepts connections and never answers; --login USER:PASS
accepts that login (any other is refused; without --login every AUTH is refused); --delay S
answers the end of a message only after S seconds; --hold FILE answers it only once FILE exists.
"""
import argparse
import asyncio
import hashlib
import json
import os
import ssl
import sys
from email import policy
from email.parser import BytesParser

from aiosmtpd.smtp import SMTP, AuthResult, syntax


def write(out, record):
    with open(out, "a", encoding="utf-8") as f:
        f.write(json.dumps(record, ensure_ascii=False) + "\n")


def decoded_message(raw):
    msg = BytesParser(policy=policy.default).parsebytes(raw)
    info = {
        "headers": [[k, str(v)] for k, v in msg.items()],
        "subject": str(msg.get("Subject", "")),
        "from": [[a.display_name, a.addr_spec] for a in msg["From"].addresses] if msg["From"] else [],
        "to": [[a.display_name, a.addr_spec] for a in msg["To"].addresses] if msg["To"] else [],
        "cc": [[a.display_name, a.addr_spec] for a in msg["Cc"].addresses] if msg["Cc"] else [],
        "raw_header_lines": raw.split(b"\r\n\r\n", 1)[0].decode("ascii", "replace").split("\r\n"),
        "attachments": [],
    }
    body = msg.get_body(preferencelist=("plain",))
    info["body"] = body.get_content() if body is not None else None
    for part in msg.iter_attachments():
        data = part.get_payload(decode=True) or b""
        ct = part["Content-Type"]
        info["attachments"].append({
            "filename": part.get_filename(),
            "ctname": ct.params.get("name") if ct is not None else None,
            "type": part.get_content_type(),
            "size": len(data),
            "sha256": hashlib.sha256(data).hexdigest(),
        })
    return info


class Handler:
    def __init__(self, args):
        self.args = args

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.args.refuse and address.lower() == self.args.refuse.lower():
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.args.delay:
            await asyncio.sleep(self.args.delay)
        while self.args.hold and not os.path.exists(self.args.hold):
            await asyncio.sleep(0.02)
        record = {"kind": "message", "mail_from": envelope.mail_from,
                  "rcpt_tos": envelope.rcpt_tos,
                  "tls": server.transport.get_extra_info("ssl_object") is not None,
                  "login": session.login_data.decode() if isinstance(session.login_data, bytes)
                  else session.login_data}
        record.update(decoded_message(envelope.original_content))
        write(self.args.out, record)
        return "250 Message accepted for delivery"


class RecordingSMTP(SMTP):
    """Notes the commands of one connection; STARTTLS starts a new session, not a new
    connection, so the notes live here."""

    def __init__(self, handler, args, **kw):
        super().__init__(handler, **kw)
        self.args = args
        self.commands = []
        self.logins = []

    @syntax("EHLO hostname")
    async def smtp_EHLO(self, arg):
        self.commands.append("EHLO")
        await super().smtp_EHLO(arg)

    @syntax("STARTTLS", when="tls_context")
    async def smtp_STARTTLS(self, arg):
        self.commands.append("STARTTLS")
        await super().smtp_STARTTLS(arg)

    @syntax("AUTH <mechanism>")
    async def smtp_AUTH(self, arg):
        self.commands.append("AUTH")
        await super().smtp_AUTH(arg)

    @syntax("MAIL FROM: <address>", extended=" [SP <mail-parameters>]")
    async def smtp_MAIL(self, arg):
        self.commands.append("MAIL")
        await super().smtp_MAIL(arg)

    def connection_lost(self, error):
        if not getattr(self, "_noted", False):
            self._noted = True
            write(self.args.out, {"kind": "session", "commands": self.commands,
                                  "auth": self.logins})
        super().connection_lost(error)


def make_authenticator(args, protocol_ref):
    def authenticator(server, session, envelope, mechanism, auth_data):
        login = auth_data.login.decode() if hasattr(auth_data, "login") else None
        protocol_ref[0].logins.append(login)
        if args.login is None:
            # tests that do not check logins refuse every one
            return AuthResult(success=False, handled=False)
        user, _, password = args.login.partition(":")
        ok = login == user and auth_data.password.decode() == password
        return AuthResult(success=ok, handled=False, auth_data=auth_data)
    return authenticator


class Silent(asyncio.Protocol):
    """Takes the connection and never says a word."""

    def connection_made(self, transport):
        self.transport = transport


async def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--starttls", nargs=2, metavar=("CERT", "KEY"))
    p.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--refuse")
    p.add_argument("--silent", action="store_true")
    p.add_argument("--login")
    p.add_argument("--delay", type=float, default=0)
    p.add_argument("--hold")
    args = p.parse_args()

    loop = asyncio.get_running_loop()
    tls = None
    if args.starttls:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(args.starttls[0], args.starttls[1])

    implicit = None
    if args.tls:
        implicit = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        implicit.load_cert_chain(args.tls[0], args.tls[1])

    def factory():
        if args.silent:
            return Silent()
        ref = [None]
        proto = RecordingSMTP(Handler(args), args, tls_context=tls,
                              auth_require_tls=tls is not None and implicit is None,
                              authenticator=make_authenticator(args, ref),
                              data_size_limit=None)
        ref[0] = proto
        return proto

    try:
        server = await loop.create_server(factory, "127.0.0.1", args.port, ssl=implicit)
    except OSError:
        print("PORT 0", flush=True)
        return
    port = server.sockets[0].getsockname()[1]
    print("PORT %d" % port, flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
