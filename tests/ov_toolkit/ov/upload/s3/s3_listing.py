#!/usr/bin/python3
"""Lists a bucket of an S3-compatible server on 127.0.0.1 with botocore, independently of our
client: key, size, ETag and content type of every object, as a JSON list on standard output.

    /usr/bin/python3 s3_listing.py http://127.0.0.1:PORT BUCKET [ACCESS_KEY SECRET_KEY]
    /usr/bin/python3 s3_listing.py --serve

With --serve it lists one bucket per line of standard input, a JSON object with "endpoint",
"bucket" and optionally "access_key" and "secret_key", and answers each with one line of JSON:
{"objects": [...]} or {"error": "..."}, until its input ends. Starting Python and botocore takes
most of a listing's time, and a test lists after nearly every upload.

Runs with Debian's python3-botocore (/usr/bin/python3).
"""
import json
import os
import sys
from urllib.parse import urlsplit

import botocore.session
from botocore.config import Config


def list_objects(session, endpoint, bucket, access_key, secret_key):
    if urlsplit(endpoint).hostname != "127.0.0.1":
        raise ValueError("s3_listing.py: only 127.0.0.1 is listed")
    # A client of its own for each listing: no connection is kept from one listing to the next,
    # which the server may have closed meanwhile. The session keeps the service's model.
    client = session.create_client(
        "s3", region_name="us-east-1", endpoint_url=endpoint,
        aws_access_key_id=access_key, aws_secret_access_key=secret_key,
        config=Config(s3={"addressing_style": "path"}, retries={"max_attempts": 1}))
    try:
        objects = []
        for page in client.get_paginator("list_objects_v2").paginate(Bucket=bucket):
            for item in page.get("Contents", []):
                head = client.head_object(Bucket=bucket, Key=item["Key"])
                objects.append({
                    "key": item["Key"],
                    "size": item["Size"],
                    "etag": item["ETag"].strip('"'),
                    "content_type": head.get("ContentType", ""),
                })
        return objects
    finally:
        client.close()


def serve(session):
    for line in sys.stdin:
        if not line.strip():
            continue
        try:
            request = json.loads(line)
            answer = {"objects": list_objects(
                session, request["endpoint"], request["bucket"],
                request.get("access_key", "S3RVER"), request.get("secret_key", "S3RVER"))}
        except Exception as error:  # the test reads it as the listing's error
            answer = {"error": f"{type(error).__name__}: {error}"}
        sys.stdout.write(json.dumps(answer) + "\n")
        sys.stdout.flush()


def main():
    os.environ["AWS_EC2_METADATA_DISABLED"] = "true"
    os.environ["AWS_CONFIG_FILE"] = os.devnull
    os.environ["AWS_SHARED_CREDENTIALS_FILE"] = os.devnull
    session = botocore.session.get_session()
    if sys.argv[1:] == ["--serve"]:
        serve(session)
        return
    endpoint, bucket = sys.argv[1], sys.argv[2]
    access_key = sys.argv[3] if len(sys.argv) > 3 else "S3RVER"
    secret_key = sys.argv[4] if len(sys.argv) > 4 else "S3RVER"
    try:
        objects = list_objects(session, endpoint, bucket, access_key, secret_key)
    except ValueError as error:
        sys.exit(str(error))
    json.dump(objects, sys.stdout)


if __name__ == "__main__":
    main()
