#!/usr/bin/python3
"""A stand-in for Amazon SNS on 127.0.0.1: the Query API's Publish action.

It answers form POSTs ("Action=Publish&TopicArn=...&Message=...&Version=2010-03-31") with a
PublishResponse, checks each request's Signature Version 4 with botocore against the keys it is
given (a wrong signature gets 403 SignatureDoesNotMatch, an unknown key 403
InvalidClientTokenId), and can fail the first requests on purpose.

    /usr/bin/python3 sns_sim.py --port-file port.txt --record requests.jsonl \
        [--access-key K --secret-key S] [--fail N --fail-status 500 --fail-code InternalFailure]

--record appends one JSON object per request: action, topic_arn, message, signature_ok, status.
Nothing but 127.0.0.1 is ever bound. Runs with Debian's python3-botocore (/usr/bin/python3).

Standard input takes commands, one a line, each answered on standard output:

    reset [--fail N --fail-status S --fail-code C --fail-message M]

takes the failure options anew (those not given go back to their defaults), counts the requests
from zero again and empties the record: "ok: reset". A test whose cases differ only in these
options runs them against one stand-in, whose start (Python and botocore) takes far longer than
a case.
"""
import argparse
import json
import shlex
import sys
import threading
import uuid
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs

import botocore.auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials

XMLNS = "http://sns.amazonaws.com/doc/2010-03-31/"


def error_document(kind, code, message):
    return (
        f'<ErrorResponse xmlns="{XMLNS}"><Error><Type>{kind}</Type><Code>{code}</Code>'
        f"<Message>{message}</Message></Error><RequestId>{uuid.uuid4()}</RequestId>"
        "</ErrorResponse>"
    )


def expected_authorization(method, host, path, headers, body, secret, access_key):
    """botocore's signature of the request as it arrived, at the time it names."""
    authorization = headers.get("Authorization", "")
    try:
        credential = authorization.split("Credential=", 1)[1].split(",", 1)[0]
        _key, _date, region, service, _term = credential.split("/")
        signed = authorization.split("SignedHeaders=", 1)[1].split(",", 1)[0].split(";")
    except (IndexError, ValueError):
        return None
    request = AWSRequest(method=method, url=f"http://{host}{path}", data=body)
    for name in signed:
        if name in ("host", "x-amz-date"):
            continue
        request.headers[name] = headers.get(name, "")
    request.context["timestamp"] = headers.get("X-Amz-Date", "")
    auth = botocore.auth.SigV4Auth(Credentials(access_key, secret), service, region)
    auth._modify_request_before_signing(request)
    canonical = auth.canonical_request(request)
    signature = auth.signature(auth.string_to_sign(request, canonical), request)
    auth._inject_signature_to_request(request, signature)
    return request.headers["Authorization"]


class State:
    def __init__(self, options):
        self.options = options
        self.lock = threading.Lock()
        self.count = 0

    def record(self, entry):
        if not self.options.record:
            return
        with self.lock, open(self.options.record, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")


def make_handler(state):
    options = state.options

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            if options.verbose:
                super().log_message(*args)

        def answer(self, status, document):
            data = document.encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", "text/xml")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            form = parse_qs(body.decode("utf-8"), keep_blank_values=True)
            action = form.get("Action", [""])[0]
            entry = {
                "action": action,
                "topic_arn": form.get("TopicArn", [""])[0],
                "message": form.get("Message", [""])[0],
                "version": form.get("Version", [""])[0],
            }
            with state.lock:
                state.count += 1
                number = state.count
            host = self.headers.get("Host", "")
            expected = expected_authorization(
                "POST", host, self.path, self.headers, body, options.secret_key,
                options.access_key)
            entry["signature_ok"] = expected == self.headers.get("Authorization")
            authorization = self.headers.get("Authorization", "")
            if f"Credential={options.access_key}/" not in authorization:
                status, document = 403, error_document(
                    "Sender", "InvalidClientTokenId",
                    "The security token included in the request is invalid.")
            elif not entry["signature_ok"]:
                status, document = 403, error_document(
                    "Sender", "SignatureDoesNotMatch",
                    "The request signature we calculated does not match the signature you "
                    "provided.")
            elif number <= options.fail:
                status, document = options.fail_status, error_document(
                    "Receiver" if options.fail_status >= 500 else "Sender", options.fail_code,
                    options.fail_message)
            elif action != "Publish":
                status, document = 400, error_document(
                    "Sender", "InvalidAction", f"Could not find operation {action}.")
            elif not entry["topic_arn"]:
                status, document = 400, error_document(
                    "Sender", "InvalidParameter",
                    "Invalid parameter: TopicArn or TargetArn Reason: no value for required "
                    "parameter")
            else:
                status, document = 200, (
                    f'<PublishResponse xmlns="{XMLNS}"><PublishResult><MessageId>{uuid.uuid4()}'
                    "</MessageId></PublishResult><ResponseMetadata><RequestId>"
                    f"{uuid.uuid4()}</RequestId></ResponseMetadata></PublishResponse>")
            entry["status"] = status
            state.record(entry)
            self.answer(status, document)

    return Handler


FAILURE_OPTIONS = ("fail", "fail_status", "fail_code", "fail_message")


def follow_commands(state, parser):
    for line in sys.stdin:
        try:
            words = shlex.split(line)
        except ValueError as error:
            print(f"error: {error}", flush=True)
            continue
        if not words:
            continue
        if words[0] != "reset":
            print(f"error: unknown command {words[0]}", flush=True)
            continue
        try:
            fresh = parser.parse_args(words[1:])
        except SystemExit:
            print("error: reset takes --fail, --fail-status, --fail-code and --fail-message",
                  flush=True)
            continue
        with state.lock:
            for name in FAILURE_OPTIONS:
                setattr(state.options, name, getattr(fresh, name))
            state.count = 0
            if state.options.record:
                open(state.options.record, "w", encoding="utf-8").close()
        print("ok: reset", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file", help="written with the port once it listens")
    parser.add_argument("--record", help="file to append one JSON line per request to")
    parser.add_argument("--access-key", default="S3RVER")
    parser.add_argument("--secret-key", default="S3RVER")
    parser.add_argument("--fail", type=int, default=0, help="fail the first N requests")
    parser.add_argument("--fail-status", type=int, default=500)
    parser.add_argument("--fail-code", default="InternalFailure")
    parser.add_argument("--fail-message", default="The request failed on purpose.")
    parser.add_argument("--verbose", action="store_true")
    options = parser.parse_args()

    state = State(options)
    server = ThreadingHTTPServer(("127.0.0.1", options.port), make_handler(state))
    port = server.server_address[1]
    if options.port_file:
        with open(options.port_file + ".tmp", "w", encoding="utf-8") as f:
            f.write(str(port))
        import os
        os.replace(options.port_file + ".tmp", options.port_file)
    print(f"sns_sim listening on 127.0.0.1:{port}", flush=True)
    threading.Thread(target=follow_commands, args=(state, parser), daemon=True).start()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
