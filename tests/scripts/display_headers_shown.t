# A message is shown with the headers a reader looks at: the shipped
# start-up file leaves out the trace, list, signature and MIME headers
# (in any letter case, continuation lines and all).  Display shows every
# header, and with the list emptied display does too.
< box.mbox
| From ann@example.com Mon Jan  1 09:00:00 2024
| Return-Path: <ann@example.com>
| Received: from mx.example.com (mx.example.com [192.0.2.1])
| 	by mail.example.org with ESMTP id 42
| 	for <tester@example.org>; Mon, 01 Jan 2024 09:00:00 +0000
| received: from relay.example.net by mx.example.com
| DKIM-Signature: v=1; a=rsa-sha256; d=example.com;
| 	b=abcdef
| Authentication-Results: mail.example.org; dkim=pass
| From: Ann <ann@example.com>
| To: tester@example.org
| Cc: bob@example.com
| Subject: lunch
| Date: Mon, 01 Jan 2024 09:00:00 +0000
| Message-ID: <1@example.com>
| List-Id: <friends.example.com>
| List-Unsubscribe: <mailto:leave@example.com>
| MIME-Version: 1.0
| Content-Type: text/plain; charset=utf-8
| X-Spam-Status: No
|
| At noon?
& -n -r -f box.mbox
$ 1
> Message 1 (22 lines)
> From ann@example.com Mon Jan  1 09:00:00 2024
> From: Ann <ann@example.com>
> To: tester@example.org
> Cc: bob@example.com
> Subject: lunch
> Date: Mon, 01 Jan 2024 09:00:00 +0000
>
> At noon?
$ Display 1
> Message 1 (22 lines)
> From ann@example.com Mon Jan  1 09:00:00 2024
> Return-Path: <ann@example.com>
> Received: from mx.example.com (mx.example.com [192.0.2.1])
> 	by mail.example.org with ESMTP id 42
> 	for <tester@example.org>; Mon, 01 Jan 2024 09:00:00 +0000
> received: from relay.example.net by mx.example.com
> DKIM-Signature: v=1; a=rsa-sha256; d=example.com;
> 	b=abcdef
> Authentication-Results: mail.example.org; dkim=pass
> From: Ann <ann@example.com>
> To: tester@example.org
> Cc: bob@example.com
> Subject: lunch
> Date: Mon, 01 Jan 2024 09:00:00 +0000
> Message-ID: <1@example.com>
> List-Id: <friends.example.com>
> List-Unsubscribe: <mailto:leave@example.com>
> MIME-Version: 1.0
> Content-Type: text/plain; charset=utf-8
> X-Spam-Status: No
>
> At noon?
$ unignore *
$ 1
> Message 1 (22 lines)
> From ann@example.com Mon Jan  1 09:00:00 2024
> Return-Path: <ann@example.com>
> Received: from mx.example.com (mx.example.com [192.0.2.1])
> 	by mail.example.org with ESMTP id 42
> 	for <tester@example.org>; Mon, 01 Jan 2024 09:00:00 +0000
> received: from relay.example.net by mx.example.com
> DKIM-Signature: v=1; a=rsa-sha256; d=example.com;
> 	b=abcdef
> Authentication-Results: mail.example.org; dkim=pass
> From: Ann <ann@example.com>
> To: tester@example.org
> Cc: bob@example.com
> Subject: lunch
> Date: Mon, 01 Jan 2024 09:00:00 +0000
> Message-ID: <1@example.com>
> List-Id: <friends.example.com>
> List-Unsubscribe: <mailto:leave@example.com>
> MIME-Version: 1.0
> Content-Type: text/plain; charset=utf-8
> X-Spam-Status: No
>
> At noon?
