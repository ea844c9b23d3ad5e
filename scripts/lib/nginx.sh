# Sourced by scripts/run and scripts/bench. Writes PREFIX/nginx.conf for an nginx that serves
# ROOT on 127.0.0.1:PORT, over TLS when a certificate and its key are given, keeping its pid,
# logs and temporary files in PREFIX; with a RATE (such as 2m for 2 MiB/s), every reply is sent
# at that rate. Start it with: nginx -p PREFIX -c PREFIX/nginx.conf
# Usage: write_nginx_conf PREFIX PORT ROOT [CERTIFICATE KEY] [RATE] (empty CERTIFICATE and KEY
# before a RATE without TLS).
write_nginx_conf() {
  local prefix=$1 port=$2 root=$3 certificate=${4:-} key=${5:-} rate=${6:-} tls= limit=
  [ -n "$certificate" ] && tls="ssl_certificate $certificate; ssl_certificate_key $key;"
  [ -n "$rate" ] && limit="limit_rate $rate;"
  mkdir -p "$prefix/tmp"
  cat >"$prefix/nginx.conf" <<CONF
user $(id -un) $(id -gn);
worker_processes 1;
pid $prefix/nginx.pid;
error_log $prefix/error.log;
events { worker_connections 64; }
http {
  access_log $prefix/access.log;
  sendfile on;
  client_body_temp_path $prefix/tmp/body;
  proxy_temp_path $prefix/tmp/proxy;
  fastcgi_temp_path $prefix/tmp/fastcgi;
  uwsgi_temp_path $prefix/tmp/uwsgi;
  scgi_temp_path $prefix/tmp/scgi;
  types { image/png png; }
  default_type application/octet-stream;
  keepalive_timeout 5s;
  server {
    listen 127.0.0.1:$port${tls:+ ssl};
    $tls
    $limit
    root $root;
  }
}
CONF
}
