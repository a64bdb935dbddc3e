#!/usr/bin/python3
"""Signs requests with botocore, the reference for our Signature Version 4 signer.

Reads a JSON list of requests on standard input and writes, for each, the Authorization header
botocore computes, its canonical request and its string to sign, as a JSON list.

A request: {"method", "url" (or, for S3, "base" and "key": botocore encodes the key into the
path itself, as its S3 client does), "headers": [[name, value], ...] (without Host and X-Amz-Date, which
botocore sets from the URL and the timestamp), "body" (text, optional), "region", "service"
("s3" or another), "access_key", "secret_key", "timestamp" ("YYYYMMDDTHHMMSSZ"),
"unsigned_payload" (S3 only)}.

Runs with Debian's python3-botocore: call it as /usr/bin/python3.
"""
import json
import sys

import botocore.auth
import botocore.utils
from botocore.awsrequest import AWSRequest
from botocore.config import Config
from botocore.credentials import Credentials


def sign(case):
    """botocore's own add_auth, step by step, at the case's time instead of the clock's."""
    credentials = Credentials(case["access_key"], case["secret_key"])
    body = case.get("body", "").encode("utf-8")
    url = case.get("url")
    if url is None:
        url = case["base"] + "/" + botocore.utils.percent_encode(case["key"], safe="/~")
    request = AWSRequest(method=case["method"], url=url, data=body)
    for name, value in case.get("headers", []):
        request.headers[name] = value
    if case["service"] == "s3":
        auth = botocore.auth.S3SigV4Auth(credentials, "s3", case["region"])
        if case.get("unsigned_payload", False):
            request.context["client_config"] = Config(s3={"payload_signing_enabled": False})
    else:
        auth = botocore.auth.SigV4Auth(credentials, case["service"], case["region"])
    request.context["timestamp"] = case["timestamp"]
    auth._modify_request_before_signing(request)
    canonical = auth.canonical_request(request)
    string_to_sign = auth.string_to_sign(request, canonical)
    signature = auth.signature(string_to_sign, request)
    auth._inject_signature_to_request(request, signature)
    return {
        "url": url,
        "authorization": request.headers["Authorization"],
        "x_amz_date": request.headers["X-Amz-Date"],
        "canonical_request": canonical,
        "string_to_sign": string_to_sign,
    }


def main():
    cases = json.load(sys.stdin)
    json.dump([sign(case) for case in cases], sys.stdout)


if __name__ == "__main__":
    main()
