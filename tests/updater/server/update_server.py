#!/usr/bin/env python3
"""A local update server for the updater's tests.

  update_server.py --dir FOLDER --port-file FILE

Listens on 127.0.0.1 on a free port (written to FILE once listening) and
answers the updater's requests to "/api21". Every request is recorded byte for
byte as FOLDER/requests/NNNN.bin. How it answers is read from
FOLDER/control.txt ("key=value" lines) at every request:

  answer   good | bad-x | bad-y | short | short-tags | drop | status500
           (the answer to a first request, msg=0 or 3)
  resp     the "resp" field (default 1); app, db: the server's versions
  package  good | no-member | corrupt | truncated | tiny | not-database | drop
           | stall (half the package, then nothing for 30 seconds)
           (the answer to a package request, msg=2 with db=0)
  text     good | drop (the answer to an update-text request, msg=2 with
           db above 0); the text is FOLDER/update-text.txt when it exists
  sigs     rows of the packaged database, "md5:hlen:name" joined by ","
"""

import argparse
import hashlib
import importlib.machinery
import importlib.util
import io
import os
import socket
import socketserver
import sys
import tempfile
import threading
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))

DEFAULT_TEXT = (
    "<updb><id>7</id><version>1.0.7</version><sigcount>1</sigcount>"
    "<sigentry><type>0</type><action>0</action><size>4096</size>"
    "<sig>00112233445566778899aabbccddeeff:Test.Update.Hash</sig></sigentry>"
    "</updb>"
)
DEFAULT_SIGS = "0123456789abcdef0123456789abcdef:2048:Test.Package.Row"


def load_make_databases():
    path = os.path.join(ROOT, "tools", "make-databases")
    loader = importlib.machinery.SourceFileLoader("make_databases", path)
    definition = importlib.util.spec_from_loader("make_databases", loader)
    module = importlib.util.module_from_spec(definition)
    loader.exec_module(module)
    return module


MAKE_DATABASES = load_make_databases()
counter_lock = threading.Lock()
counter = [0]


def read_control(folder):
    control = {}
    try:
        with open(os.path.join(folder, "control.txt"), encoding="utf-8") as f:
            for line in f:
                key, sep, value = line.strip().partition("=")
                if sep:
                    control[key.strip()] = value.strip()
    except FileNotFoundError:
        pass
    return control


def body_fields(body):
    fields = {}
    for item in body.decode("latin-1").split(";"):
        key, sep, value = item.strip().partition("=")
        if sep:
            fields[key] = value
    return fields


def signature_database(sigs):
    rows = []
    for item in filter(None, sigs.split(",")):
        digest, length, name = item.split(":", 2)
        rows.append((digest, int(length), name))
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "sigexf.db")
        MAKE_DATABASES.write_signatures(path, rows)
        with open(path, "rb") as f:
            return f.read()


def zip_bytes(members, method=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as archive:
        for name, data in members:
            archive.writestr(name, data)
    return buffer.getvalue()


def package(mode, control):
    database = signature_database(control.get("sigs", DEFAULT_SIGS))
    if mode == "no-member":
        return zip_bytes([("other.db", database)])
    if mode == "not-database":
        return zip_bytes([("___sdata", b"this is no database" * 64)])
    if mode == "corrupt":
        data = bytearray(zip_bytes([("___sdata", database)], zipfile.ZIP_STORED))
        # A byte of the stored member's data: the CRC no longer holds.
        data[30 + len("___sdata") + 100] ^= 0xFF
        return bytes(data)
    return zip_bytes([("___sdata", database)])


def answer_text(mode, control, stamp):
    resp = control.get("resp", "1")
    tag_x = hashlib.sha1((resp + "V6" + stamp + "RUB3").encode("utf-8")).hexdigest()
    tag_y = hashlib.md5(("Z8" + resp + "RUB6" + stamp).encode("utf-8")).hexdigest()
    if mode == "bad-x":
        tag_x = tag_x[::-1]
    if mode == "bad-y":
        tag_y = tag_y[::-1]
    if mode == "short":
        return b"resp=1;"
    if mode == "short-tags":
        tag_x, tag_y = tag_x[:15], tag_y[:15]
    text = "resp=%s; app=%s; db=%s; tag-x=%s; tag-y=%s;" % (
        resp, control.get("app", "2"), control.get("db", "7"), tag_x, tag_y)
    return text.encode("utf-8")


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        raw = b""
        while b"\r\n\r\n" not in raw:
            chunk = self.request.recv(65536)
            if not chunk:
                return
            raw += chunk
        head, _, body = raw.partition(b"\r\n\r\n")
        length = 0
        for line in head.split(b"\r\n")[1:]:
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value.strip())
        while len(body) < length:
            chunk = self.request.recv(65536)
            if not chunk:
                break
            body += chunk
        folder = self.server.folder
        with counter_lock:
            counter[0] += 1
            number = counter[0]
        record = os.path.join(folder, "requests", "%04d.bin" % number)
        with open(record + ".part", "wb") as f:
            f.write(head + b"\r\n\r\n" + body)
        os.replace(record + ".part", record)

        control = read_control(folder)
        fields = body_fields(body)
        if fields.get("msg") == "2":
            if fields.get("db", "0") == "0":
                self.send_package(control.get("package", "good"), control)
            else:
                self.send_text(control.get("text", "good"))
        else:
            mode = control.get("answer", "good")
            if mode == "drop":
                return
            if mode == "status500":
                self.send(b"failed", status="500 Internal Server Error")
                return
            self.send(answer_text(mode, control, fields.get("rdata", "")))

    def send_package(self, mode, control):
        if mode == "drop":
            return
        if mode == "tiny":
            self.send(b"P")
            return
        data = package(mode, control)
        if mode == "truncated":
            self.send(data[: len(data) // 2], announced=len(data))
            return
        if mode == "stall":
            # A download that stays under way while a test acts on the
            # updater; bounded, so the server never waits on a gone client.
            self.send(data[: len(data) // 2], announced=len(data))
            time.sleep(30)
            return
        self.send(data)

    def send_text(self, mode):
        if mode == "drop":
            return
        path = os.path.join(self.server.folder, "update-text.txt")
        if os.path.exists(path):
            with open(path, "rb") as f:
                self.send(f.read())
        else:
            self.send(DEFAULT_TEXT.encode("utf-8"))

    def send(self, data, status="200 OK", announced=None):
        length = len(data) if announced is None else announced
        head = ("HTTP/1.1 %s\r\nContent-Type: application/octet-stream\r\nContent-Length: %d\r\n"
                "Connection: close\r\n\r\n" % (status, length)).encode("ascii")
        self.wfile.write(head + data)
        self.wfile.flush()


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--port-file", required=True)
    args = parser.parse_args(argv)
    os.makedirs(os.path.join(args.dir, "requests"), exist_ok=True)
    server = Server(("127.0.0.1", 0), Handler)
    server.folder = args.dir
    with open(args.port_file + ".part", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(args.port_file + ".part", args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
